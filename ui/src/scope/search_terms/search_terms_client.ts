import { apiRequest, readList, withQuery } from '../../api';
import type { Figure } from '../../i18n';
import type { AdsScope } from '../scope_types';

export interface SearchTermRow {
  searchTerm: string;
  campaignId?: string | null;
  adGroupId?: string | null;
  clicks?: Figure;
  spend?: Figure;
  orders?: Figure;
  acos?: Figure;
}

export interface SearchCampaign {
  id: string;
  campaignName?: string | null;
  campaignType?: string | null;
  targetingType?: string | null;
}

export interface DestinationGroup {
  id: string;
  name?: string | null;
}

export interface HarvestRequest {
  searchTerm: string;
  campaignId: string;
  adGroupId?: string;
  asNegative: boolean;
  matchType: string;
  bid?: number;
  campaignType?: string | null;
}

type ReportScope = Pick<AdsScope, 'adAccountId' | 'attributionWindow' | 'from' | 'to'>;

/** GET "/ads/reports/search-terms" of one source campaign, or of all when none is given. */
export async function fetchSearchTerms(
  scope: ReportScope,
  campaignId: string | null,
): Promise<SearchTermRow[]> {
  return readList<SearchTermRow>(
    await apiRequest(
      withQuery('/ads/reports/search-terms', {
        campaignId,
        from: scope.from,
        to: scope.to,
        accountId: scope.adAccountId,
        attributionWindow: scope.attributionWindow,
      }),
    ),
  );
}

/** The campaigns offered as sources and destinations, of one ad type when given. */
export async function fetchSearchCampaigns(
  accountId: string | null,
  campaignType: string | null,
): Promise<SearchCampaign[]> {
  return readList<SearchCampaign>(
    await apiRequest(withQuery('/ads/campaigns', { campaignType, accountId })),
  );
}

export async function fetchDestinationGroups(
  accountId: string | null,
  campaignId: string,
): Promise<DestinationGroup[]> {
  return readList<DestinationGroup>(
    await apiRequest(withQuery('/ads/ad-groups', { accountId, campaignId })),
  );
}

/** POST one term; `harvested` false means the target already existed. */
export async function harvestSearchTerm(request: HarvestRequest): Promise<boolean> {
  const answer = await apiRequest<{ harvested?: unknown }>('/ads/keywords/search-term-harvest', {
    method: 'POST',
    body: JSON.stringify(request),
  });
  return answer?.harvested === true;
}
