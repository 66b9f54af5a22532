// Look-ups that feed the campaign-creation inputs: the shop catalogue, category and
// product-target suggestions, and Amazon audiences. Shared by the creation wizard and the
// child-object dialogs; answers are read defensively so a missing list is an empty one.
import { apiRequest } from './request_auth';
import { readList } from './list_envelope';
import { withQuery } from './path';

export interface CatalogProductRecord {
  id: string;
  sku?: string | null;
  asin?: string | null;
  title?: string | null;
  imageUrl?: string | null;
  selectable: boolean;
  lastSyncAt?: string | null;
}

export interface CatalogPageRecord {
  items: CatalogProductRecord[];
  hasMore: boolean;
}

export interface CategoryRecommendationRecord {
  id: string;
  name: string;
  path: string[];
}

export interface ProductTargetPageRecord {
  items: Array<{ asin: string; themes: string[] }>;
  nextCursor: string | null;
}

export interface AudiencePageRecord {
  items: Array<{ id: string; name: string; path: string[]; description?: string }>;
  nextToken: string | null;
}

const BASE = '/ads/creation-jobs';

const objectOf = (answer: unknown): Record<string, unknown> =>
  answer && typeof answer === 'object' && !Array.isArray(answer)
    ? (answer as Record<string, unknown>)
    : {};

function listOf<T>(answer: unknown, field = 'items'): T[] {
  const items = objectOf(answer)[field];
  return Array.isArray(items) ? (items as T[]) : [];
}

const textOrNull = (value: unknown): string | null =>
  typeof value === 'string' && value !== '' ? value : null;

function post(url: string, body: Record<string, unknown>): Promise<unknown> {
  return apiRequest(url, { method: 'POST', body: JSON.stringify(body) });
}

export async function fetchCatalogPage(
  accountId: string,
  search: string,
  page: number,
): Promise<CatalogPageRecord> {
  const answer = await apiRequest(withQuery(`${BASE}/products`, { accountId, search, page }));
  return {
    items: listOf<CatalogProductRecord>(answer),
    hasMore: objectOf(answer).hasMore === true,
  };
}

export async function fetchCategoryRecommendations(
  accountId: string,
  profileId: string,
  skus: readonly string[],
): Promise<CategoryRecommendationRecord[]> {
  const answer = await post(`${BASE}/category-recommendations`, { accountId, profileId, skus });
  return listOf<CategoryRecommendationRecord>(answer).map((item) => ({
    ...item,
    path: Array.isArray(item.path) ? item.path : [],
  }));
}

export async function fetchProductTargetPage(
  accountId: string,
  profileId: string,
  request: {
    skus: readonly string[];
    cursor: string;
    campaignType: string;
    asins: readonly string[];
  },
): Promise<ProductTargetPageRecord> {
  const answer = await post(`${BASE}/product-recommendations`, {
    accountId,
    profileId,
    ...request,
  });
  return {
    items: listOf<{ asin: string; themes?: string[] }>(answer).map((item) => ({
      asin: item.asin,
      themes: Array.isArray(item.themes) ? item.themes : [],
    })),
    nextCursor: textOrNull(objectOf(answer).nextCursor),
  };
}

export async function fetchAudiencePage(
  accountId: string,
  profileId: string,
  search: string,
  nextToken: string,
): Promise<AudiencePageRecord> {
  const answer = await apiRequest(
    withQuery(`${BASE}/audiences`, { accountId, profileId, search, nextToken }),
  );
  return {
    items: listOf<AudiencePageRecord['items'][number]>(answer).map((item) => ({
      ...item,
      path: Array.isArray(item.path) ? item.path : [],
    })),
    nextToken: textOrNull(objectOf(answer).nextToken),
  };
}

export interface BrandRecord {
  brandEntityId: string;
  brandName?: string | null;
  brandRegistryName?: string | null;
  name?: string | null;
  id?: string | null;
}

export interface StorePageRecord {
  entityId: string;
  brandEntityId: string;
  storeName?: string | null;
  storePageId?: string | null;
  storePageUrl?: string | null;
  storePageName?: string | null;
  state?: string | null;
}

export interface StorePageLookup {
  asins: string[];
  storePageId: string | null;
}

/**
 * The profile's brands. With an account id the service asks Amazon for live data; without one it
 * answers from what it holds for the profile.
 */
export async function fetchBrands(
  accountId: string | null,
  profileId: string,
): Promise<BrandRecord[]> {
  return readList<BrandRecord>(
    await apiRequest(withQuery('/ads/brands', { profileId, accountId })),
  );
}

/** The profile's store pages; live from Amazon when an account id is given, as for brands. */
export async function fetchStorePages(
  accountId: string | null,
  profileId: string,
): Promise<StorePageRecord[]> {
  return readList<StorePageRecord>(
    await apiRequest(withQuery('/ads/stores', { profileId, accountId })),
  );
}

/** The ASINs Amazon associates with a store page address, and the page's id when it knows it. */
export async function lookUpStorePage(accountId: string, url: string): Promise<StorePageLookup> {
  const answer = objectOf(await post('/ads/stores/asins-by-url', { accountId, url }));
  const asins = Array.isArray(answer.asins)
    ? answer.asins.filter((a): a is string => typeof a === 'string')
    : [];
  return { asins, storePageId: textOrNull(answer.storePageId) };
}

export async function fetchStorePageAsins(accountId: string, url: string): Promise<string[]> {
  return (await lookUpStorePage(accountId, url)).asins;
}
