import { apiRequest, path, readList, withQuery } from '../../api';
import type { Figure } from '../../i18n';
import type { AdsScope } from '../scope_types';
import type { Dimension, Granularity, ReportAdType, ReportTask } from './report_kinds';

export const REPORT_PAGE_SIZE = 100;
export const TASK_POLL_MS = 5000;
export const CAPABILITIES_KEY = ['ads-report-capabilities'] as const;
export const TASKS_KEY = 'report-tasks';
export const DETAILS_KEY = 'report-details';

/** One row of the details table; `id` is its place in the whole report. */
export interface ReportRow {
  id: number;
  date?: string | null;
  reportKind?: string | null;
  dimension?: string | null;
  impressions?: Figure;
  clicks?: Figure;
  spend?: Figure;
  sales?: Figure;
  orders?: Figure;
  acos?: Figure;
}

export interface DetailsQuery {
  adType: ReportAdType;
  kind: string;
  dimension: Dimension;
  granularity: Granularity;
  asin: string | null;
  sku: string | null;
  page: number;
}

type ReportScope = Pick<AdsScope, 'adAccountId' | 'from' | 'to' | 'attributionWindow'>;

/** SB and SD attribute clicks over 14 days only, whatever the scope holds. */
export function reportWindow(adType: ReportAdType, scope: ReportScope): string {
  return adType === 'sp' ? scope.attributionWindow : '14d';
}

/** GET "/ads/reports": one page of rows, with the parameters in the service's order. */
export async function fetchReportDetails(
  scope: ReportScope,
  query: DetailsQuery,
): Promise<ReportRow[]> {
  const answer = await apiRequest(
    withQuery('/ads/reports', {
      accountId: scope.adAccountId,
      startDate: scope.from,
      endDate: scope.to,
      attributionWindow: reportWindow(query.adType, scope),
      reportKind: query.kind,
      asin: query.asin,
      sku: query.sku,
      limit: REPORT_PAGE_SIZE,
      offset: query.page * REPORT_PAGE_SIZE,
      dimension: query.dimension,
      granularity: query.granularity,
    }),
  );
  const first = query.page * REPORT_PAGE_SIZE;
  return readList<Omit<ReportRow, 'id'>>(answer).map((row, index) => ({
    ...row,
    id: first + index,
  }));
}

export async function fetchReportTasks(accountId: string | null): Promise<ReportTask[]> {
  return readList<ReportTask>(await apiRequest(withQuery('/ads/reports/tasks', { accountId })));
}

export async function fetchReportCapabilities(): Promise<string[]> {
  const answer = await apiRequest<{ requestKinds?: unknown } | null>('/ads/reports/capabilities');
  const kinds = answer?.requestKinds;
  return Array.isArray(kinds) ? kinds.map(String) : [];
}

export interface ReportRequest {
  accountId: string;
  reportKind: string;
  startDate: string;
  endDate: string;
  dimension: Dimension;
}

/** POST a new report request; answers the queued job's id when the service names one. */
export async function requestReport(request: ReportRequest): Promise<string | null> {
  const answer = await apiRequest<{ jobId?: unknown } | null>('/ads/reports/request', {
    method: 'POST',
    body: JSON.stringify({ ...request, granularity: 'daily' }),
  });
  const id = answer?.jobId;
  return typeof id === 'string' || typeof id === 'number' ? String(id) : null;
}

export async function retryReportTask(accountId: string, taskId: string): Promise<void> {
  await apiRequest(path`/ads/reports/tasks/${taskId}/retry`, {
    method: 'POST',
    body: JSON.stringify({ accountId }),
  });
}
