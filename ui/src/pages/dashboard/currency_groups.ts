// Accounts grouped by their reporting currency: figures of different currencies are never added.
// An account without a currency is a group of its own.
import type {
  OverviewAccount,
  SeriesPoint,
  SummaryFigures,
  TodayAccount,
  TodayFigures,
} from './dashboard_client';

export interface Ratios {
  acos: number | null;
  roas: number | null;
  ctr: number | null;
}

export interface Totals extends Ratios {
  impressions: number;
  clicks: number;
  spend: number;
  sales: number | null;
  orders: number | null;
}

export interface FocusEntry {
  accountId: string;
  profileId: string | null;
  accountName: string;
  campaignId: string;
  campaignName: string;
  spend: number | null;
  sales: number | null;
  clicks: number | null;
}

export interface CurrencyGroup {
  key: string;
  currency: string | null;
  members: OverviewAccount[];
  totals: Totals;
  series: Array<Totals & { date: string }>;
  focus: FocusEntry[];
}

const finite = (value: number | null | undefined): value is number =>
  typeof value === 'number' && Number.isFinite(value);

const orZero = (value: number | null | undefined) => (finite(value) ? value : 0);

/** The group an account belongs to: its currency, or a group of its own without one. */
export function groupKeyOf(account: { accountId: string; currency: string | null }): string {
  return account.currency ? account.currency : `unknown:${account.accountId}`;
}

function emptyTotals(): Totals {
  return {
    impressions: 0,
    clicks: 0,
    spend: 0,
    sales: 0,
    orders: 0,
    acos: null,
    roas: null,
    ctr: null,
  };
}

function ratiosOf(t: Totals): Ratios {
  return {
    acos: t.sales !== null && t.sales > 0 ? t.spend / t.sales : null,
    roas: t.sales !== null && t.spend > 0 ? t.sales / t.spend : null,
    ctr: t.impressions > 0 ? t.clicks / t.impressions : null,
  };
}

/** Running totals with one more summary merged in; sales and orders stay null once null. */
export function mergeTotals(total: Totals, add: SummaryFigures): Totals {
  const next: Totals = {
    ...total,
    impressions: total.impressions + orZero(add.impressions),
    clicks: total.clicks + orZero(add.clicks),
    spend: total.spend + orZero(add.spend),
    sales: total.sales === null || !finite(add.sales) ? null : total.sales + add.sales,
    orders: total.orders === null || !finite(add.orders) ? null : total.orders + add.orders,
  };
  return { ...next, ...ratiosOf(next) };
}

function mergeSeries(groups: Map<string, Totals>, points: SeriesPoint[]) {
  for (const point of points) {
    groups.set(point.date, mergeTotals(groups.get(point.date) ?? emptyTotals(), point));
  }
}

/** The currency groups of the accounts, in the order their first member appears. */
export function groupByCurrency(accounts: OverviewAccount[]): CurrencyGroup[] {
  const groups = new Map<string, { members: OverviewAccount[] }>();
  for (const account of accounts) {
    const key = groupKeyOf(account);
    const group = groups.get(key) ?? { members: [] };
    group.members.push(account);
    groups.set(key, group);
  }
  return [...groups.entries()].map(([key, { members }]) => {
    let totals = emptyTotals();
    const byDate = new Map<string, Totals>();
    const focus: FocusEntry[] = [];
    for (const member of members) {
      totals = mergeTotals(totals, member.summary);
      mergeSeries(byDate, member.summary.timeSeries ?? []);
      for (const campaign of member.summary.topCampaigns ?? []) {
        focus.push({
          ...campaign,
          accountId: member.accountId,
          profileId: member.profileId ?? null,
          accountName: member.accountName,
        });
      }
    }
    focus.sort((a, b) => orZero(b.spend) - orZero(a.spend));
    const series = [...byDate.entries()]
      .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
      .map(([date, figures]) => ({ date, ...figures }));
    return { key, currency: members[0].currency ?? null, members, totals, series, focus };
  });
}

export const hasSeries = (account: OverviewAccount) =>
  (account.summary.timeSeries ?? []).length > 0;

/** A group counts as complete when every member returned report rows for the period. */
export function groupComplete(group: CurrencyGroup): boolean {
  return group.members.every(hasSeries);
}

export interface PerClick {
  cpc: number | null;
  cvr: number | null;
}

/** Average CPC and conversion rate, only over complete data with clicks. */
export function perClick(
  figures: { spend: number | null; orders: number | null; clicks: number | null },
  complete: boolean,
): PerClick {
  const clicks = figures.clicks;
  const usable = complete && finite(clicks) && clicks > 0;
  return {
    cpc: usable && finite(figures.spend) ? figures.spend / clicks : null,
    cvr: usable && finite(figures.orders) ? figures.orders / clicks : null,
  };
}

export interface TodayGroup {
  key: string;
  currency: string | null;
  members: TodayAccount[];
  available: number;
  complete: boolean;
  figures: TodayFigures;
  ratios: Ratios & PerClick;
}

const sumOf = (rows: TodayFigures[], field: keyof TodayFigures): number | null =>
  rows.length === 0 ? null : rows.reduce((sum, row) => sum + orZero(row[field]), 0);

const divide = (a: number | null, b: number | null, allowed: boolean) =>
  allowed && a !== null && b !== null && b > 0 ? a / b : null;

/** Today's figures per currency; ratios only once every member has reported. */
export function groupToday(accounts: TodayAccount[]): TodayGroup[] {
  const groups = new Map<string, TodayAccount[]>();
  for (const account of accounts) {
    const key = groupKeyOf(account);
    groups.set(key, [...(groups.get(key) ?? []), account]);
  }
  return [...groups.entries()].map(([key, members]) => {
    const arrived = members.flatMap((member) => (member.metrics ? [member.metrics] : []));
    const complete = members.every((member) => member.status === 'reported');
    const figures: TodayFigures = {
      spend: sumOf(arrived, 'spend'),
      sales: sumOf(arrived, 'sales'),
      orders: sumOf(arrived, 'orders'),
      clicks: sumOf(arrived, 'clicks'),
      impressions: sumOf(arrived, 'impressions'),
    };
    return {
      key,
      currency: members[0].currency ?? null,
      members,
      available: arrived.length,
      complete,
      figures,
      ratios: {
        acos: divide(figures.spend, figures.sales, complete),
        roas: divide(figures.sales, figures.spend, complete),
        ctr: divide(figures.clicks, figures.impressions, complete),
        cpc: divide(figures.spend, figures.clicks, complete),
        cvr: divide(figures.orders, figures.clicks, complete),
      },
    };
  });
}
