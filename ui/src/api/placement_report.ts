import { readList } from './list_envelope';
import { withQuery } from './path';
import { apiRequest } from './request_auth';

/** A row of a report split by ad group or by placement. */
export interface ReportRow {
  dimension?: string | null;
  placementName?: string | null;
  placement?: string | null;
  impressions?: number | null;
  clicks?: number | null;
  cost?: number | null;
  spend?: number | null;
  sales?: number | null;
  acos?: number | null;
}

export interface ReportRange {
  adAccountId: string | null;
  from: string;
  to: string;
  attributionWindow: string;
}

/** One campaign's performance per placement over the range, as totals. */
export async function fetchPlacementReport(
  campaignId: string,
  range: ReportRange,
): Promise<ReportRow[]> {
  const answer = await apiRequest(
    withQuery('/ads/reports', {
      accountId: range.adAccountId,
      startDate: range.from,
      endDate: range.to,
      attributionWindow: range.attributionWindow,
      dimension: 'placement',
      granularity: 'total',
      reportKind: 'sp_placement',
      campaignId,
    }),
  );
  return readList<ReportRow>(answer);
}
