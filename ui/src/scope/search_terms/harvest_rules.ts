import { figureValue } from '../../i18n';
import type { HarvestRequest, SearchCampaign, SearchTermRow } from './search_terms_client';

export type CandidateTab = 'all' | 'converted' | 'waste';
export const CANDIDATE_TABS: { key: CandidateTab; labelKey: string }[] = [
  { key: 'all', labelKey: 'all' },
  { key: 'converted', labelKey: 'candidates_with_conversions' },
  { key: 'waste', labelKey: 'spend_without_conversions' },
];

export type HarvestMode = 'positive' | 'negative';
export type TargetLevel = 'adgroup' | 'campaign';
export type HarvestMatch = 'exact' | 'phrase' | 'broad';

/** A row is known by its campaign, ad group and term together. */
export const rowKey = (row: SearchTermRow) =>
  [row.campaignId ?? '', row.adGroupId ?? '', row.searchTerm].join('\u0000');

/** The rows shown: of the loaded campaigns when restricted to an ad type, matching text and tab. */
export function visibleRows(
  rows: readonly SearchTermRow[],
  tab: CandidateTab,
  filter: string,
  allowedCampaigns: ReadonlySet<string> | null,
): SearchTermRow[] {
  const text = filter.trim().toLowerCase();
  return rows.filter((row) => {
    if (allowedCampaigns && !allowedCampaigns.has(row.campaignId ?? '')) return false;
    if (text && !row.searchTerm.toLowerCase().includes(text)) return false;
    const orders = figureValue(row.orders) ?? 0;
    if (tab === 'converted') return orders > 0;
    if (tab === 'waste') return (figureValue(row.spend) ?? 0) > 0 && orders <= 0;
    return true;
  });
}

/** The distinct trimmed terms of the rows, in order of first appearance. */
export function harvestTerms(rows: readonly SearchTermRow[]): string[] {
  const terms: string[] = [];
  for (const row of rows) {
    const term = row.searchTerm.trim();
    if (term && !terms.includes(term)) terms.push(term);
  }
  return terms;
}

/** The destination preselected: the one shared source campaign, and its one shared ad group. */
export function harvestDefaults(rows: readonly SearchTermRow[]): {
  campaignId: string | null;
  adGroupId: string | null;
} {
  const campaigns = new Set(rows.map((row) => row.campaignId ?? ''));
  const groups = new Set(rows.map((row) => row.adGroupId ?? ''));
  const [campaign] = [...campaigns];
  if (campaigns.size !== 1 || !campaign) return { campaignId: null, adGroupId: null };
  const [group] = [...groups];
  return { campaignId: campaign, adGroupId: groups.size === 1 && group ? group : null };
}

/** Sponsored Display takes no keywords; automatic campaigns take negatives only. */
export function destinationCampaigns(
  campaigns: readonly SearchCampaign[],
  mode: HarvestMode,
): SearchCampaign[] {
  return campaigns.filter(
    (campaign) =>
      campaign.campaignType !== 'sponsoredDisplay' &&
      (mode === 'negative' || campaign.targetingType !== 'auto'),
  );
}

const BID_PATTERN = /^\d+(\.\d{1,2})?$/;

export function isValidBid(bid: string): boolean {
  return BID_PATTERN.test(bid) && Number(bid) > 0;
}

export interface HarvestChoice {
  mode: HarvestMode;
  campaignId: string | null;
  level: TargetLevel;
  adGroupId: string | null;
  match: HarvestMatch;
  bid: string;
}

export function isHarvestReady(
  choice: HarvestChoice,
  destinations: readonly SearchCampaign[],
  groupIds: readonly string[] | null,
): boolean {
  if (!choice.campaignId || !destinations.some((c) => c.id === choice.campaignId)) return false;
  const campaignLevel = choice.mode === 'negative' && choice.level === 'campaign';
  if (!campaignLevel && !(choice.adGroupId && groupIds?.includes(choice.adGroupId))) return false;
  return choice.mode === 'negative' || isValidBid(choice.bid);
}

export function harvestRequest(
  term: string,
  choice: HarvestChoice,
  campaignType: string | null | undefined,
): HarvestRequest {
  const negative = choice.mode === 'negative';
  const request: HarvestRequest = {
    searchTerm: term,
    campaignId: choice.campaignId ?? '',
    asNegative: negative,
    matchType: negative
      ? choice.match === 'phrase'
        ? 'negativePhrase'
        : 'negativeExact'
      : choice.match,
    campaignType: campaignType ?? null,
  };
  if (!(negative && choice.level === 'campaign') && choice.adGroupId) {
    request.adGroupId = choice.adGroupId;
  }
  if (!negative) request.bid = Number(choice.bid);
  return request;
}
