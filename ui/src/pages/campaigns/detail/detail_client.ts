import {
  apiRequest,
  fetchRules,
  path,
  readList,
  ruleCoversCampaign,
  withQuery,
  type ReportRow,
} from '../../../api';
import type { AdsScope } from '../../../scope';
import { CAMPAIGN_TYPE, type AdTypeCode } from '../ad_types';
import type { AdGroup } from '../children_client';
import type { Campaign } from '../campaigns_client';

export interface CampaignDetail extends Campaign {
  targetingType?: string | null;
  biddingStrategy?: string | null;
  startDate?: string | null;
  endDate?: string | null;
  currencyCode?: string | null;
}

// A type rather than an interface, so a point is a plain record the chart can read.
export type ChartPoint = {
  date: string;
  spend: number;
  sales: number | null;
};

export type { ReportRow };

type RangeScope = Pick<AdsScope, 'adAccountId' | 'attributionWindow' | 'from' | 'to'>;

/** The campaign over the scope's range; one of another ad account counts as a failure. */
export async function fetchCampaignDetail(id: string, scope: RangeScope): Promise<CampaignDetail> {
  const campaign = await apiRequest<CampaignDetail | null>(
    withQuery(path`/ads/campaigns/${id}`, {
      attributionWindow: scope.attributionWindow,
      from: scope.from,
      to: scope.to,
    }),
  );
  if (campaign && String(campaign.adAccountId ?? '') !== String(scope.adAccountId ?? '')) {
    throw new Error('Campaign outside selected account');
  }
  return campaign as CampaignDetail;
}

const chartNumber = (value: unknown): number | null =>
  typeof value === 'number' && Number.isFinite(value) ? value : null;

export async function fetchCampaignChart(id: string, scope: RangeScope): Promise<ChartPoint[]> {
  const answer = await apiRequest(
    withQuery(path`/ads/campaigns/${id}/chart`, {
      attributionWindow: scope.attributionWindow,
      from: scope.from,
      to: scope.to,
    }),
  );
  return readList<Record<string, unknown>>(answer).map((point) => ({
    date: String(point.date ?? ''),
    spend: chartNumber(point.spend) ?? 0,
    sales: chartNumber(point.sales),
  }));
}

/** PATCH the name and daily budget; answers the fields forwarded to Amazon. */
export async function updateCampaign(
  id: string,
  campaignName: string,
  budgetAmount: number,
): Promise<string[]> {
  const answer = await apiRequest<{ pushedFields?: unknown } | null>(path`/ads/campaigns/${id}`, {
    method: 'PATCH',
    body: JSON.stringify({ campaignName, budgetAmount }),
  });
  const pushed = answer?.pushedFields;
  return Array.isArray(pushed) ? pushed.map(String) : [];
}

export const REPORT_PAGE_SIZE = 1000;
export const REPORT_MAX_PAGES = 100;

/** Reads the ad-group report page by page until a page comes back short. */
export async function fetchGroupPerformance(
  id: string,
  code: AdTypeCode,
  scope: RangeScope,
): Promise<ReportRow[]> {
  const rows: ReportRow[] = [];
  for (let page = 0; page < REPORT_MAX_PAGES; page += 1) {
    const answer = await apiRequest(
      withQuery('/ads/reports', {
        accountId: scope.adAccountId,
        campaignId: id,
        startDate: scope.from,
        endDate: scope.to,
        attributionWindow: scope.attributionWindow,
        reportKind: `${code}_adgroups`,
        limit: REPORT_PAGE_SIZE,
        offset: page * REPORT_PAGE_SIZE,
        dimension: 'adGroup',
        granularity: 'total',
      }),
    );
    const items = readList<ReportRow>(answer);
    rows.push(...items);
    if (items.length < REPORT_PAGE_SIZE) return rows;
  }
  throw new Error('Report pagination limit exceeded');
}

export const fetchCampaignAdGroups = (id: string, code: AdTypeCode, accountId: string | null) =>
  apiRequest(
    withQuery('/ads/ad-groups', { accountId, campaignId: id, campaignType: CAMPAIGN_TYPE[code] }),
  ).then((answer) => readList<AdGroup>(answer));

export type ResourceKind = 'products' | 'keywords' | 'targets' | 'rules';

/** The campaign's product ads, keywords, product targets (positive or negative) or rules. */
export async function fetchCampaignResources(
  id: string,
  code: AdTypeCode,
  scope: RangeScope,
  kind: ResourceKind,
  isNegative: boolean,
): Promise<Record<string, unknown>[]> {
  const campaignType = CAMPAIGN_TYPE[code];
  const accountId = scope.adAccountId;
  if (kind === 'products') {
    return readList(
      await apiRequest(withQuery('/ads/product-ads', { campaignId: id, accountId, campaignType })),
    );
  }
  if (kind === 'rules') {
    const rules = await fetchRules(accountId);
    return rules
      .filter((rule) => ruleCoversCampaign(rule.scopeFilter, id))
      .map((rule) => ({ ...rule }));
  }
  if (kind === 'targets') {
    return readList(
      await apiRequest(
        withQuery('/ads/product-targets', { accountId, campaignId: id, campaignType, isNegative }),
      ),
    );
  }
  const keywords = readList<Record<string, unknown>>(
    await apiRequest(
      withQuery('/ads/keywords', {
        accountId,
        from: scope.from,
        to: scope.to,
        attributionWindow: scope.attributionWindow,
        campaignType,
        isNegative,
      }),
    ),
  );
  return keywords.filter((row) => row.campaignId === id);
}
