// Records the pickers receive from the service.

export interface CatalogProduct {
  id: string;
  sku?: string;
  asin?: string;
  title?: string;
  imageUrl?: string;
  selectable: boolean;
  lastSyncAt?: string;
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
