import type { FocusEntry } from './currency_groups';

export type FocusColumn = 'object' | 'evidence' | 'period' | 'next';
export const FOCUS_COLUMNS: readonly FocusColumn[] = ['object', 'evidence', 'period', 'next'];
export const INITIAL_FOCUS_COLUMNS: readonly FocusColumn[] = ['object', 'evidence', 'next'];

export interface FocusRow {
  id: string;
  entry: FocusEntry;
  object: string;
  evidence: string;
}

type Translate = (key: string, values?: Record<string, unknown>) => string;

/** A focus campaign as a row: clicks without attributed sales are called out as such. */
export function focusRow(entry: FocusEntry, t: Translate, money: (v: number | null) => string) {
  const clicks = entry.clicks ?? 0;
  const evidence =
    entry.sales === 0 && clicks > 0
      ? t('design.noAttributedSales', { clicks })
      : t('design.spendEvidence', { spend: money(entry.spend), sales: money(entry.sales) });
  return {
    id: `${entry.accountId}:${entry.campaignId}`,
    entry,
    object: `${entry.accountName} · ${entry.campaignName}`,
    evidence,
  };
}

/** Rows whose object or evidence contains the text, ignoring case in the interface language. */
export function searchFocus(rows: FocusRow[], text: string, language: string): FocusRow[] {
  const needle = text.trim().toLocaleLowerCase(language);
  if (needle === '') return rows;
  return rows.filter((row) =>
    [row.object, row.evidence].some((hay) => hay.toLocaleLowerCase(language).includes(needle)),
  );
}

/** A column choice never leaves the table without columns. */
export function chooseColumns(next: string[]): FocusColumn[] | null {
  const chosen = FOCUS_COLUMNS.filter((column) => next.includes(column));
  return chosen.length === 0 ? null : chosen;
}

const CAMPAIGN_ROUTE: Record<string, string> = {
  sponsoredProducts: 'sp',
  sponsoredBrands: 'sb',
  sponsoredDisplay: 'sd',
};

/** The route code of a campaign type, or null for a type that has no detail page. */
export const routeCodeOf = (campaignType: unknown): string | null =>
  typeof campaignType === 'string' ? (CAMPAIGN_ROUTE[campaignType] ?? null) : null;

/** The detail route of a focus campaign: the page's query with the row's account and the period. */
export function focusTarget(
  code: string,
  entry: FocusEntry,
  currentQuery: string,
  period: { from: string; to: string; attributionWindow: string },
): string {
  const query = new URLSearchParams(currentQuery);
  query.delete('adAccountId');
  query.delete('profileId');
  query.set('adAccountId', entry.accountId);
  if (entry.profileId) query.set('profileId', entry.profileId);
  query.set('from', period.from);
  query.set('to', period.to);
  query.set('attributionWindow', period.attributionWindow);
  return `/${code}/campaigns/${encodeURIComponent(entry.campaignId)}?${query.toString()}`;
}
