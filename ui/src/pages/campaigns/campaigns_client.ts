import { apiRequest, path, readList, withQuery } from '../../api';
import { readBulkResult, type BulkResult } from '../../components/item_outcome';
import type { Figure } from '../../i18n';
import { fetchAdAccounts, type AdsScope } from '../../scope';
import { CAMPAIGN_TYPE, type AdTypeCode } from './ad_types';

export interface CampaignMetrics {
  impressions?: Figure;
  clicks?: Figure;
  orders?: Figure;
  spend?: Figure;
  sales?: Figure;
  ctr?: Figure;
  acos?: Figure;
  roas?: Figure;
}

export interface Campaign {
  id: string;
  campaignName?: string | null;
  /** Delivery status: drives pause and resume. */
  status?: string | null;
  /** Configured state, shown in the State column. */
  state?: string | null;
  budgetAmount?: number | string | null;
  /** The version sent back as the expected one in bulk operations. */
  updatedAt?: string | null;
  metrics?: CampaignMetrics | null;
  campaignType?: string | null;
  adAccountId?: string | number | null;
  platformCampaignId?: string | null;
}

export type CampaignBulkAction = 'pause' | 'resume' | 'archive' | 'updateBudget';

export interface SyncResult {
  synced: number;
}

/** The list key of an ad type's campaign table: "sp-campaigns". */
export const campaignsListKey = (code: AdTypeCode) => `${code}-campaigns`;

/** The user's ad accounts as the sync control offers them. */
export const SYNC_ACCOUNTS_KEY = ['ads-accounts'] as const;
export const fetchSyncAccounts = fetchAdAccounts;

type ListScope = Pick<AdsScope, 'adAccountId' | 'attributionWindow' | 'from' | 'to'>;

/** GET "/ads/campaigns" of one ad type in the scope, optionally of one state. */
export async function fetchCampaigns(
  code: AdTypeCode,
  scope: ListScope,
  state?: string,
): Promise<Campaign[]> {
  const answer = await apiRequest(
    withQuery('/ads/campaigns', {
      campaignType: CAMPAIGN_TYPE[code],
      state,
      accountId: scope.adAccountId,
      attributionWindow: scope.attributionWindow,
      from: scope.from,
      to: scope.to,
    }),
  );
  return readList<Campaign>(answer);
}

/** PATCH a campaign's daily budget. */
export function updateCampaignBudget(id: string, budgetAmount: number): Promise<unknown> {
  return apiRequest(path`/ads/campaigns/${id}`, {
    method: 'PATCH',
    body: JSON.stringify({ budgetAmount }),
  });
}

/** PATCH ".../pause" or ".../resume", without a body. */
export function setCampaignDelivery(id: string, change: 'pause' | 'resume'): Promise<unknown> {
  return apiRequest(
    change === 'pause' ? path`/ads/campaigns/${id}/pause` : path`/ads/campaigns/${id}/resume`,
    { method: 'PATCH' },
  );
}

/**
 * POST "/ads/campaigns/bulk". `payload` carries the expected versions (and the budget of a budget
 * change); the outcome of each campaign comes back as its item.
 */
export async function bulkCampaigns(
  ids: string[],
  action: CampaignBulkAction,
  payload: Record<string, unknown>,
): Promise<BulkResult> {
  const answer = await apiRequest('/ads/campaigns/bulk', {
    method: 'POST',
    body: JSON.stringify({ ids, action, payload }),
  });
  return readBulkResult(answer);
}

/** POST "/ads/campaigns/sync": pulls an account's campaigns from Amazon. */
export async function syncCampaigns(accountId?: string): Promise<SyncResult> {
  const answer = await apiRequest<{ synced?: unknown } | null>('/ads/campaigns/sync', {
    method: 'POST',
    body: JSON.stringify(accountId ? { accountId } : {}),
  });
  const synced = answer?.synced;
  return { synced: typeof synced === 'number' && Number.isFinite(synced) ? synced : 0 };
}
