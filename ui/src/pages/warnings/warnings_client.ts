import { apiRequest, path, readList, withQuery } from '../../api';
import { figureValue, type Figure } from '../../i18n';

// The diagnostics work across the organisation, by advertising profile: none of these calls
// carries the scope's account.

export type WarningKind = 'keyword' | 'product';
export type WarningBasis = 'yesterday' | 'sequent' | 'co';
export const WARNING_BASES: readonly WarningBasis[] = ['yesterday', 'sequent', 'co'];

/** The eight warning kinds, in card order; each is a summary field and a detail list's name. */
export const WARNING_FIELDS = [
  'numImpressions',
  'numClicks',
  'numCSRT',
  'numACOS',
  'absoluteNumImpressions',
  'absoluteNumClicks',
  'absoluteNumCSRT',
  'absoluteNumACOS',
] as const;
export type WarningField = (typeof WARNING_FIELDS)[number];

export type WarningThresholds = Record<WarningField, number>;
export const DEFAULT_THRESHOLDS: WarningThresholds = {
  numImpressions: 0.3,
  numClicks: 0.3,
  numCSRT: 0.3,
  numACOS: 0.3,
  absoluteNumImpressions: 1000,
  absoluteNumClicks: 100,
  absoluteNumCSRT: 5,
  absoluteNumACOS: 30,
};

type Row = Record<string, unknown>;

/** Rows of a diagnostics list: a plain array, or an object holding them in `records` or `data`. */
export function readRows<T = Row>(answer: unknown): T[] {
  const records = (answer as { records?: unknown } | null)?.records;
  return Array.isArray(records) ? (records as T[]) : readList<T>(answer);
}

/** A reminder list page: its rows and the total (the row count when the answer has none). */
export function readReminderPage(answer: unknown): { rows: ReminderRule[]; total: number } {
  const rows = readRows<ReminderRule>(answer);
  const total =
    answer && typeof answer === 'object' && !Array.isArray(answer)
      ? Number((answer as { total?: unknown }).total)
      : NaN;
  return { rows, total: Number.isFinite(total) && total >= 0 ? total : rows.length };
}

/** The first field of `row` holding a number (or numeric text), else undefined. */
export function numberOf(row: unknown, ...fields: string[]): number | undefined {
  if (!row || typeof row !== 'object') return undefined;
  for (const field of fields) {
    const value = figureValue((row as Row)[field] as Figure);
    if (value !== null) return value;
  }
  return undefined;
}

/** The first field of `row` holding non-empty text (or a number), else undefined. */
export function textOf(row: unknown, ...fields: string[]): string | undefined {
  if (!row || typeof row !== 'object') return undefined;
  for (const field of fields) {
    const value = (row as Row)[field];
    if (typeof value === 'string' && value !== '') return value;
    if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  }
  return undefined;
}

// --- summary figures ------------------------------------------------------------------------

export const fetchAccountGroups = async () =>
  readRows(await apiRequest('/ads/warnings/group')).length;

export const fetchEnabledCampaigns = async () =>
  numberOf(await apiRequest('/ads/warnings/sum-enabled-by-type'), 'totalEnabled', 'total');

export const fetchSpCampaignTotal = async () =>
  numberOf(
    await apiRequest('/ads/warnings/sum-by-type', {
      method: 'POST',
      body: JSON.stringify({ campaignType: 'SP', ftype: 'adcams' }),
    }),
    'count',
    'totalCount',
  );

export const fetchProductSpend = async (begin: string, end: string) =>
  numberOf(
    await apiRequest('/ads/warnings/sum-product', {
      method: 'POST',
      body: JSON.stringify({ begin, end, currency: 'USD' }),
    }),
    'totalSpend',
    'spend',
  );

export type IndicatorSource = 'sp' | 'product';
export const indicatorPayload = (source: IndicatorSource) => JSON.stringify({ source });

export const fetchIndicatorDetail = (plumparam: string) =>
  apiRequest<unknown>('/ads/warnings/indicator-detail/view', {
    method: 'POST',
    body: JSON.stringify({ plumparam }),
  });

export interface ProfileOption {
  id: string;
  countryCode?: string | null;
}

export const fetchProfiles = async () => readRows<ProfileOption>(await apiRequest('/ads/profiles'));

// --- reminder rules --------------------------------------------------------------------------

export interface ReminderRule {
  id?: string | number;
  profileid?: string;
  profileId?: string;
  campaingsid?: string;
  campaignId?: string;
  campaignName?: string;
  quota?: string;
  fcondition?: string;
  days?: string | number;
  amount?: string | number;
  createTime?: string;
  createdAt?: string;
}

export const REMINDER_PAGE_SIZE = 20;

export const fetchReminderPage = async (search: string, page: number) =>
  readReminderPage(
    await apiRequest(
      withQuery('/ads/warnings/remind-list', {
        page,
        pageSize: REMINDER_PAGE_SIZE,
        search: search.trim(),
      }),
    ),
  );

export const fetchReminderUsers = async () =>
  readRows(await apiRequest('/ads/warnings/remind-users'));

/** The new-reminder form as the service takes it: every value is text. */
export interface ReminderForm {
  profileid: string;
  campaingsid: string;
  adgroupid: string;
  productadsid: string;
  keywordsid: string;
  targetid: string;
  days: string;
  quota: string;
  fcondition: string;
  subtrahend: string;
  amount: string;
}

export const createReminder = (form: ReminderForm) =>
  apiRequest<unknown>('/ads/warnings/remind', { method: 'POST', body: JSON.stringify(form) });

export const deleteReminder = (id: string | number) =>
  apiRequest<unknown>(path`/ads/warnings/remind/${id}`, { method: 'DELETE' });

// --- keyword and product warnings -----------------------------------------------------------

export const fetchWarningSummary = (kind: WarningKind, basis: WarningBasis) =>
  apiRequest<Partial<Record<WarningField, unknown>>>(
    withQuery(`/ads/warnings/${kind}-warning`, { ftype: basis }),
  );

export const fetchWarningDetail = async (
  kind: WarningKind,
  basis: WarningBasis,
  field: WarningField,
) =>
  readRows(
    await apiRequest(path`/ads/warnings/${`${kind}-warning`}/detail/${basis}/${field}`, {
      method: 'POST',
      body: JSON.stringify({ page: 1, pageSize: 50 }),
    }),
  );

// --- top performers and one SKU -------------------------------------------------------------

export const fetchTopPerformers = async (profileid: string, basis: WarningBasis) =>
  readRows(await apiRequest(withQuery('/ads/warnings/top5', { profileid, ftype: basis })));

export interface SkuQuery {
  sellerid: string;
  sku: string;
  marketplaceid: string;
}

export const fetchCpcSeries = async (q: SkuQuery) =>
  readRows(await apiRequest(withQuery('/ads/warnings/cpc-data', { ...q })));

export const fetchSaleOrders = async (q: SkuQuery) =>
  readRows(await apiRequest(withQuery('/ads/warnings/saleorder', { ...q })));

// --- thresholds -----------------------------------------------------------------------------

export const fetchThresholds = (recordType: WarningKind, ftype: WarningBasis) =>
  apiRequest<unknown>(withQuery('/ads/warnings/date', { ftype, recordType }));

export const saveThresholds = (
  values: WarningThresholds,
  recordType: WarningKind,
  ftype: WarningBasis,
) =>
  apiRequest<unknown>('/ads/warnings/date', {
    method: 'POST',
    body: JSON.stringify({ ...values, recordType, ftype }),
  });
