import type { UseQueryOptions } from '@tanstack/react-query';
import type {
  AmazonAudiencePage,
  CatalogPage,
  CategoryRecommendation,
  ProductTargetPage,
} from './records';

/** One look-up as the page hands it to a picker: its scoped key and fetcher. */
export type SourceQuery<T> = UseQueryOptions<T, Error, T, readonly unknown[]>;

/**
 * Where the pickers get their data. The host page builds these from its scope and the shared
 * client, so the inputs stay free of the scope and the request function.
 */
export interface CreationSources {
  catalogPage: (search: string, page: number) => SourceQuery<CatalogPage>;
  categoryRecommendations: (skus: readonly string[]) => SourceQuery<CategoryRecommendation[]>;
  productTargets: (request: ProductTargetRequest) => SourceQuery<ProductTargetPage>;
  audiencePage: (search: string, nextToken: string) => SourceQuery<AmazonAudiencePage>;
}

export interface ProductTargetRequest {
  skus: readonly string[];
  cursor: string;
  campaignType: string;
  /** The brand ASINs for Sponsored Brands, else empty. */
  asins: readonly string[];
}
