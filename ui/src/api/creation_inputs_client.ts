// Look-ups that feed the campaign-creation inputs: the shop catalogue, category and
// product-target suggestions, and Amazon audiences. Shared by the creation wizard and the
// child-object dialogs; answers are read defensively so a missing list is an empty one.
import { apiRequest } from './request_auth';
import { withQuery } from './path';

export interface CatalogProductRecord {
  id: string;
  sku?: string;
  asin?: string;
  title?: string;
  imageUrl?: string;
  selectable: boolean;
  lastSyncAt?: string;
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
