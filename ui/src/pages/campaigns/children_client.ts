import { apiRequest, path, readList, withQuery } from '../../api';
import { readBulkResult, type BulkResult } from '../../components/item_outcome';
import type { AdsScope } from '../../scope';
import { CAMPAIGN_TYPE, type AdTypeCode } from './ad_types';
import type { Campaign, CampaignMetrics } from './campaigns_client';
import type { AttemptPage, CandidatePage, CreationRequest } from './child_attempts';

export interface AdGroup {
  id: string;
  name?: string | null;
  amazonAdGroupId?: string | null;
  state?: string | null;
  defaultBid?: number | string | null;
  campaignId?: string | null;
}

export interface Keyword {
  id: string;
  keywordText?: string | null;
  matchType?: string | null;
  bid?: number | string | null;
  state?: string | null;
  campaignId?: string | null;
  adGroupId?: string | null;
  isNegative?: boolean;
  level?: string | null;
  metrics?: CampaignMetrics | null;
}

export interface ProductTarget {
  id: string;
  amazonTargetId?: string | null;
  targetKind?: string | null;
  targetValue?: string | null;
  bid?: number | string | null;
  state?: string | null;
  campaignId?: string | null;
  adGroupId?: string | null;
  isNegative?: boolean;
  level?: string | null;
}

export interface ProductAd {
  id: string;
  amazonAdId?: string | null;
  asin?: string | null;
  sku?: string | null;
  state?: string | null;
  adGroupId?: string | null;
  campaignId?: string | null;
}

export type ListScope = Pick<AdsScope, 'adAccountId' | 'attributionWindow' | 'from' | 'to'>;

/** Rows recorded against a whole campaign rather than one of its ad groups. */
export const isCampaignLevel = (row: { level?: string | null }) => row.level === 'campaign';

async function list<T>(url: string): Promise<T[]> {
  return readList<T>(await apiRequest(url));
}

function post(url: string, body: Record<string, unknown>): Promise<unknown> {
  return apiRequest(url, { method: 'POST', body: JSON.stringify(body) });
}

function patch(url: string, body: Record<string, unknown>): Promise<unknown> {
  return apiRequest(url, { method: 'PATCH', body: JSON.stringify(body) });
}

export const fetchAdGroups = (code: AdTypeCode, scope: ListScope) =>
  list<AdGroup>(
    withQuery('/ads/ad-groups', {
      accountId: scope.adAccountId,
      campaignType: CAMPAIGN_TYPE[code],
    }),
  );

export const createAdGroup = (values: Record<string, unknown>) => post('/ads/ad-groups', values);

/** Keywords with their figures; `isNegative` is sent whenever it is given. */
export const fetchKeywords = (
  code: AdTypeCode,
  scope: ListScope,
  filters: { matchType?: string; state?: string; isNegative: boolean },
) =>
  list<Keyword>(
    withQuery('/ads/keywords', {
      accountId: scope.adAccountId,
      from: scope.from,
      to: scope.to,
      attributionWindow: scope.attributionWindow,
      matchType: filters.matchType,
      state: filters.state,
      campaignType: CAMPAIGN_TYPE[code],
      isNegative: filters.isNegative,
    }),
  );

export const createKeyword = (values: Record<string, unknown>) => post('/ads/keywords', values);

export const updateKeywordBid = (id: string, bid: number) =>
  patch(path`/ads/keywords/${id}`, { bid });

export const fetchProductTargets = (code: AdTypeCode, scope: ListScope, isNegative: boolean) =>
  list<ProductTarget>(
    withQuery('/ads/product-targets', {
      accountId: scope.adAccountId,
      campaignType: CAMPAIGN_TYPE[code],
      isNegative,
    }),
  );

export const createProductTarget = (values: Record<string, unknown>) =>
  post('/ads/product-targets', values);

export const updateProductTargetBid = (id: string, bid: number) =>
  patch(path`/ads/product-targets/${id}`, { bid });

export const fetchProductAds = (code: AdTypeCode, scope: ListScope) =>
  list<ProductAd>(
    withQuery('/ads/product-ads', {
      accountId: scope.adAccountId,
      campaignType: CAMPAIGN_TYPE[code],
    }),
  );

export const createProductAd = (values: Record<string, unknown>) =>
  post('/ads/product-ads', values);

/** PATCH of one child row: its state, its bid, or (ad groups) its name and default bid. */
export const updateChild = (resource: string, id: string, body: Record<string, unknown>) =>
  patch(path`/ads/${resource}/${id}`, body);

/** DELETE of one child row: the service archives it for good. */
export const archiveChild = (resource: string, id: string) =>
  apiRequest(path`/ads/${resource}/${id}`, { method: 'DELETE' });

/** POST of a creation request to "/ads/<resource>", also as a check or a reconciliation. */
export const createChild = (resource: string, request: Record<string, unknown>) =>
  post(path`/ads/${resource}`, request);

const asObject = (answer: unknown): Record<string, unknown> =>
  answer && typeof answer === 'object' && !Array.isArray(answer)
    ? (answer as Record<string, unknown>)
    : {};

function readAttemptPage(answer: unknown): AttemptPage {
  const { items, nextCursor } = asObject(answer);
  return {
    items: Array.isArray(items)
      ? (items as AttemptPage['items']).filter(
          (item) => item && typeof item === 'object' && asObject(item.request).requestKey,
        )
      : [],
    nextCursor: typeof nextCursor === 'string' && nextCursor !== '' ? nextCursor : null,
  };
}

/** One page of the user's unresolved creations of a resource in an account and profile. */
export async function fetchCreationAttempts(
  resource: string,
  accountId: string,
  profileId: string,
  cursor: string,
): Promise<AttemptPage> {
  const answer = await apiRequest(
    withQuery(path`/ads/${resource}/creation-attempts`, { accountId, profileId, cursor }),
  );
  return readAttemptPage(answer);
}

/** One page of the user's unresolved audience-target creations in an account and profile. */
export async function fetchAudienceAttempts(
  accountId: string,
  profileId: string,
  cursor: string,
): Promise<AttemptPage> {
  const answer = await apiRequest(
    withQuery('/ads/product-target-creation-attempts', { accountId, profileId, cursor }),
  );
  return readAttemptPage(answer);
}

/** Product targets that match a recorded request: what Amazon may have made for it. */
export async function findCreationCandidates(
  request: CreationRequest,
  offset: number,
): Promise<CandidatePage> {
  const { items, nextOffset } = asObject(
    await post('/ads/product-targets/creation-candidates', {
      requestKey: request.requestKey,
      offset,
    }),
  );
  return {
    items: Array.isArray(items)
      ? (items as Record<string, unknown>[])
          .filter((item) => typeof item.platformId === 'string')
          .map((item) => ({
            platformId: item.platformId as string,
            bid: typeof item.bid === 'number' ? item.bid : null,
          }))
      : [],
    nextOffset: typeof nextOffset === 'number' ? nextOffset : null,
  };
}

/** The campaigns a child object can be created under. */
export const fetchParentCampaigns = (code: AdTypeCode, accountId: string | null) =>
  list<Campaign>(withQuery('/ads/campaigns', { accountId, campaignType: CAMPAIGN_TYPE[code] }));

export type KeywordBulkAction = 'pause' | 'resume' | 'updateBid';

export interface KeywordBulkTexts {
  /** The answer carried no per-item results. */
  noItems: string;
  /** The call failed without a message of its own. */
  unconfirmed: string;
}

/**
 * POST "/ads/keywords/bulk". It always yields a result to show: an answer without items, or a
 * failed call, leaves every keyword's outcome unknown, never successful, so nothing is retried
 * blindly.
 */
export async function bulkKeywords(
  ids: string[],
  action: KeywordBulkAction,
  payload: Record<string, unknown> | undefined,
  texts: KeywordBulkTexts,
): Promise<BulkResult> {
  const unknown = (error: string): BulkResult['items'] =>
    ids.map((id) => ({ id, status: 'unknown', platformConfirmed: false, error }));
  try {
    const answer = await apiRequest('/ads/keywords/bulk', {
      method: 'POST',
      body: JSON.stringify({ ids, action, ...(payload ? { payload } : {}), returnItems: true }),
    });
    const result = readBulkResult(answer);
    if (result.items) return result;
    return {
      updated: result.updated,
      failed: ids.length,
      skipped: 0,
      items: unknown(texts.noItems),
    };
  } catch (error) {
    const message = error instanceof Error && error.message ? error.message : texts.unconfirmed;
    return { updated: 0, failed: ids.length, skipped: 0, items: unknown(message) };
  }
}
