import { apiRequest, readList, withQuery } from '../../api';

export const CREATIVE_TYPES = [
  'brandVideo',
  'productCollection',
  'storeSpotlight',
  'video',
] as const;
export type CreativeType = (typeof CREATIVE_TYPES)[number];

export interface SbAd {
  adId: string;
  name?: string | null;
}

export interface CreativeSubpage {
  pageTitle?: string | null;
  url?: string | null;
  storePageUrl?: string | null;
}

export interface CreativeProperties {
  headline?: string | null;
  brandName?: string | null;
  brandLogoAssetId?: string | null;
  videoAssetIds?: string[] | null;
  customImageAssetId?: string | null;
  asins?: string[] | null;
  subpages?: CreativeSubpage[] | null;
}

export interface CreativeVersion {
  adId?: string | null;
  creativeId?: string | null;
  creativeVersion?: string | number | null;
  name?: string | null;
  headlineText?: string | null;
  brandName?: string | null;
  state?: string | null;
  creativeStatus?: string | null;
  moderationStatus?: string | null;
  lastUpdateTime?: string | number | null;
  lastUpdatedDateTime?: string | number | null;
  lastUpdatedDate?: string | number | null;
  creationDate?: string | number | null;
  creativeProperties?: CreativeProperties | null;
}

export type ModerationReason = string | { message?: string | null; reason?: string | null };

export interface ModerationRecord {
  id?: string | null;
  adId?: string | null;
  creativeId?: string | null;
  version?: string | number | null;
  creativeVersion?: string | number | null;
  moderationStatus?: string | null;
  status?: string | null;
  rejectionReason?: string | null;
  reasons?: ModerationReason[] | null;
  creationTime?: string | number | null;
  submittedAt?: string | number | null;
  creationDate?: string | number | null;
}

/** A page of a token-paged list. */
export interface TokenPage<T> {
  items: T[];
  nextToken: string | null;
}

/** A list, or an object holding it under one of `keys`, with its `nextToken`. */
export function readTokenPage<T>(answer: unknown, keys: readonly string[]): TokenPage<T> {
  if (Array.isArray(answer)) return { items: answer as T[], nextToken: null };
  if (!answer || typeof answer !== 'object') return { items: [], nextToken: null };
  const record = answer as Record<string, unknown>;
  const list = keys.map((key) => record[key]).find(Array.isArray);
  const token = record.nextToken;
  return {
    items: (list ?? []) as T[],
    nextToken: typeof token === 'string' && token !== '' ? token : null,
  };
}

/** GET "/ads/creatives/sb-ads": the account's Sponsored Brands ads. */
export async function fetchSbAds(accountId: string): Promise<SbAd[]> {
  return readList<SbAd>(await apiRequest(withQuery('/ads/creatives/sb-ads', { accountId })));
}

/** POST "/ads/creatives/list-amazon": one page of an ad's creative versions of one type. */
export async function fetchCreativeVersions(
  accountId: string,
  adId: string,
  type: CreativeType,
  nextToken: string | null,
): Promise<TokenPage<CreativeVersion>> {
  const answer = await apiRequest('/ads/creatives/list-amazon', {
    method: 'POST',
    body: JSON.stringify({
      accountId,
      adId,
      creativeTypeFilter: { include: [type] },
      maxResults: 100,
      ...(nextToken ? { nextToken } : {}),
    }),
  });
  return readTokenPage<CreativeVersion>(answer, ['creatives', 'items']);
}

/** GET "/ads/creatives/moderations": one page of an ad's review history. */
export async function fetchModerations(
  accountId: string,
  adId: string,
  nextToken: string | null,
): Promise<TokenPage<ModerationRecord>> {
  const answer = await apiRequest(
    withQuery('/ads/creatives/moderations', { accountId, adId, nextToken }),
  );
  return readTokenPage<ModerationRecord>(answer, ['creativeModerations', 'moderations', 'items']);
}

const CREATE_PATH: Record<CreativeType, string> = {
  brandVideo: '/ads/creatives/brand-video',
  productCollection: '/ads/creatives/product-collection',
  storeSpotlight: '/ads/creatives/store-spotlight',
  video: '/ads/creatives/video',
};

/** POST of a new creative version of `type`. */
export async function createCreative(
  type: CreativeType,
  body: Record<string, unknown>,
): Promise<unknown> {
  return apiRequest(CREATE_PATH[type], { method: 'POST', body: JSON.stringify(body) });
}
