import { apiRequest, path, readList, withQuery } from '../../api';

export const PLACEMENT_KEYS = [
  'PLACEMENT_TOP',
  'PLACEMENT_REST_OF_SEARCH',
  'PLACEMENT_PRODUCT_PAGE',
] as const;
export type PlacementKey = (typeof PLACEMENT_KEYS)[number];

export interface PlacementSetting {
  placement: string;
  percentage: number;
}

/** The campaign's adjustments as read from the platform, with the token an update must name. */
export interface PlacementConfig {
  campaignName?: string | null;
  readAt?: string | null;
  strategy?: string | null;
  expectedVersion: string;
  placements: PlacementSetting[];
}

export interface PlacementHistoryEntry {
  id: string;
  performedAt?: string | null;
  performedBy?: string | null;
  beforeData?: BiddingData | null;
  afterData?: BiddingData | null;
}

export interface BiddingData {
  dynamicBidding?: { placementBidding?: PlacementSetting[] | null } | null;
}

export interface PlacementCampaign {
  id: string;
  campaignName?: string | null;
  status?: string | null;
  state?: string | null;
}

/** The account's SP campaigns; GET "/ads/campaigns?campaignType=sp". */
export async function fetchSpCampaigns(accountId: string | null): Promise<PlacementCampaign[]> {
  return readList<PlacementCampaign>(
    await apiRequest(withQuery('/ads/campaigns', { campaignType: 'sp', accountId })),
  );
}

export const fetchPlacementConfig = (campaignId: string) =>
  apiRequest<PlacementConfig>(path`/ads/campaigns/${campaignId}/placements`);

export async function fetchPlacementHistory(campaignId: string): Promise<PlacementHistoryEntry[]> {
  return readList<PlacementHistoryEntry>(
    await apiRequest(path`/ads/campaigns/${campaignId}/placements/history`),
  );
}

export interface PlacementUpdate {
  campaignId: string;
  expectedVersion: string;
  placement: string;
  percentage: number;
}

/** One placement's new percentage, confirmed by the user, at the version that was read. */
export function updatePlacement(update: PlacementUpdate): Promise<PlacementConfig> {
  return apiRequest<PlacementConfig>(path`/ads/campaigns/${update.campaignId}/placements`, {
    method: 'POST',
    body: JSON.stringify({
      expectedVersion: update.expectedVersion,
      confirmed: true,
      changes: [{ placement: update.placement, percentage: update.percentage }],
    }),
  });
}
