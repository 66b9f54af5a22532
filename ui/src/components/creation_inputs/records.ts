// Records the pickers receive from the service.

export interface CatalogProduct {
  id: string;
  sku?: string | null;
  asin?: string | null;
  title?: string | null;
  imageUrl?: string | null;
  selectable: boolean;
  lastSyncAt?: string | null;
}

export interface CatalogPage {
  items: CatalogProduct[];
  hasMore: boolean;
}

export interface CategoryRecommendation {
  id: string;
  name: string;
  path: string[];
}

export interface ProductTargetRecommendation {
  asin: string;
  themes: string[];
}

export interface ProductTargetPage {
  items: ProductTargetRecommendation[];
  nextCursor?: string | null;
}

export interface AmazonAudience {
  id: string;
  name: string;
  path: string[];
  description?: string;
}

export interface AmazonAudiencePage {
  items: AmazonAudience[];
  nextToken?: string | null;
}

export interface BrandOption {
  brandEntityId: string;
  brandName?: string | null;
  brandRegistryName?: string | null;
}

export interface StorePage {
  /** The store the page belongs to. */
  entityId: string;
  brandEntityId: string;
  storePageUrl?: string | null;
  storePageName?: string | null;
}
