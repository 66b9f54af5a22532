import { describe, expect, it } from 'vitest';
import { allDeliveryKnown, filterEvidence, monitorFigures } from '../budget_monitor';
import { groupByCurrency, groupComplete, groupToday, perClick } from '../currency_groups';
import type { BudgetAccount, BudgetRow, OverviewAccount, TodayAccount } from '../dashboard_client';
import { budgetTime, groupMoney, receivedKindsText, usageText } from '../dashboard_formats';
import { isValidPeriod, readDashboardParams } from '../dashboard_params';
import { focusRow, focusTarget, searchFocus } from '../focus_rows';

const day = (date: string, spend: number, sales: number | null = spend * 3) => ({
  date,
  impressions: 1000,
  clicks: 10,
  spend,
  sales,
  orders: sales === null ? null : 2,
});

function account(
  id: string,
  currency: string | null,
  series: ReturnType<typeof day>[],
  fields: Partial<OverviewAccount['summary']> = {},
): OverviewAccount {
  const sum = (key: 'impressions' | 'clicks' | 'spend') =>
    series.reduce((total, point) => total + point[key], 0);
  const sales = series.some((point) => point.sales === null)
    ? null
    : series.reduce((total, point) => total + (point.sales ?? 0), 0);
  return {
    accountId: id,
    accountName: `Shop ${id}`,
    profileId: `p-${id}`,
    currency,
    timezone: 'America/Los_Angeles',
    summary: {
      impressions: sum('impressions'),
      clicks: sum('clicks'),
      spend: sum('spend'),
      sales,
      orders: sales === null ? null : series.length * 2,
      timeSeries: series,
      topCampaigns: [
        {
          campaignId: `cmp-${id}`,
          campaignName: `Campaign ${id}`,
          spend: sum('spend'),
          sales,
          clicks: 4,
        },
      ],
      ...fields,
    },
  };
}

describe('currency groups', () => {
  it('keeps an account without currency apart and never adds currencies', () => {
    const groups = groupByCurrency([
      account('a', 'USD', [day('2026-11-02', 10), day('2026-11-01', 5)]),
      account('b', null, [day('2026-11-01', 7)]),
      account('c', 'USD', [day('2026-11-01', 20)]),
      account('d', null, [day('2026-11-01', 1)]),
    ]);
    expect(groups.map((group) => group.key)).toEqual(['USD', 'unknown:b', 'unknown:d']);
    const usd = groups[0];
    expect(usd.totals.spend).toBe(35);
    expect(usd.totals.acos).toBeCloseTo(1 / 3);
    expect(usd.series.map((point) => [point.date, point.spend])).toEqual([
      ['2026-11-01', 25],
      ['2026-11-02', 10],
    ]);
    expect(usd.focus.map((entry) => entry.campaignId)).toEqual(['cmp-c', 'cmp-a']);
    expect(groups[1].totals.spend).toBe(7);
    expect(groupMoney(7, null, 'en-US')).toBe('7.00 · —');
    expect(groupMoney(1234.5, 'USD', 'en-US')).toBe('$1,234.50');
    expect(groupMoney(1234, 'JPY', 'en-US')).toBe('¥1,234.00');
  });

  it('makes sales, orders, ACOS and ROAS unavailable once a member lacks sales', () => {
    const [group] = groupByCurrency([
      account('a', 'EUR', [day('2026-11-01', 10)]),
      account('b', 'EUR', [day('2026-11-01', 10, null)]),
    ]);
    expect(group.totals).toMatchObject({ spend: 20, sales: null, orders: null });
    expect(group.totals.acos).toBeNull();
    expect(group.totals.roas).toBeNull();
    expect(group.totals.ctr).toBeCloseTo(0.01);
  });

  it.each([
    ['every member has report rows', true, { cpc: 1, cvr: 0.2 }],
    ['a member has no report rows', false, { cpc: null, cvr: null }],
  ])('CPC and CVR when %s', (_, complete, expected) => {
    const members = [account('a', 'GBP', [day('2026-11-01', 10)])];
    if (!complete) members.push(account('b', 'GBP', []));
    const [group] = groupByCurrency(members);
    expect(groupComplete(group)).toBe(complete);
    expect(perClick(group.totals, groupComplete(group))).toEqual(expected);
  });

  it('yields no CPC without clicks even when complete', () => {
    expect(perClick({ spend: 5, orders: 1, clicks: 0 }, true)).toEqual({ cpc: null, cvr: null });
  });
});

describe("today's groups", () => {
  const today = (
    id: string,
    status: TodayAccount['status'],
    spend: number | null,
  ): TodayAccount => ({
    accountId: id,
    accountName: id,
    currency: 'USD',
    status,
    metrics:
      spend === null ? null : { spend, sales: spend * 2, orders: 1, clicks: 10, impressions: 100 },
    siteDate: '2026-12-13',
    timezone: 'America/Los_Angeles',
    lastImportedAt: null,
    receivedKinds: [],
  });

  it('is complete only when every member reported', () => {
    const [complete] = groupToday([today('a', 'reported', 4), today('b', 'reported', 6)]);
    expect(complete.complete).toBe(true);
    expect(complete.figures.spend).toBe(10);
    expect(complete.ratios.acos).toBeCloseTo(0.5);
    expect(complete.ratios.cpc).toBeCloseTo(0.5);

    const [partial] = groupToday([today('a', 'reported', 4), today('b', 'partial', 6)]);
    expect(partial.complete).toBe(false);
    expect(partial.figures.spend).toBe(10);
    expect(Object.values(partial.ratios)).toEqual([null, null, null, null, null]);
  });

  it('sums only the accounts with figures and shows none when nothing arrived', () => {
    const [some] = groupToday([today('a', 'reported', 4), today('b', 'pending', null)]);
    expect(some.available).toBe(1);
    expect(some.figures.spend).toBe(4);
    const [none] = groupToday([today('b', 'pending', null)]);
    expect(none.figures.spend).toBeNull();
  });
});

describe('budget monitor', () => {
  const row = (localId: string, deliveryIssue?: BudgetRow['deliveryIssue'], freshness = 'fresh') =>
    ({
      localId,
      campaignName: localId,
      adType: 'sp',
      budget: 50,
      usagePercent: 20,
      evaluatedAt: '2026-12-13T05:00:00.000Z',
      freshness,
      ...(deliveryIssue ? { deliveryIssue } : {}),
    }) as BudgetRow;
  const shop = (rows: BudgetRow[], fields: Partial<BudgetAccount> = {}): BudgetAccount => ({
    accountId: 'acct-1',
    shopName: 'Shop',
    currency: 'JPY',
    timezone: 'Asia/Tokyo',
    status: 'available',
    coverage: { sampled: rows.length, total: rows.length, fresh: rows.length },
    receivedAt: null,
    rows,
    ...fields,
  });

  it('queues explicit blocks by priority, keeping response order within one', () => {
    const figures = monitorFigures([
      shop([
        row('c1', 'campaign_budget'),
        row('r1', 'review'),
        row('p1', 'paused'),
        row('x1', 'unknown'),
        row('c2', 'campaign_budget'),
        row('pay', 'payment'),
        row('s1', 'schedule'),
        row('acct', 'account_budget'),
        row('none'),
      ]),
    ]);
    expect(figures.queue.map((r) => r.localId)).toEqual(['pay', 'acct', 'c1', 'c2', 'r1']);
    expect(figures.known).toBe(7);
    expect(figures.outOfBudget).toBe(2);
  });

  it('counts coverage only when every shop reports it, and gaps by status', () => {
    const covered = monitorFigures([
      shop([row('a')]),
      shop([row('b', 'paused')], { status: 'delayed' }),
    ]);
    expect(covered.freshSnapshots).toEqual({ fresh: 2, total: 2 });
    expect(covered.shopsWithGaps).toBe(1);
    const uncovered = monitorFigures([shop([row('a')]), shop([], { coverage: undefined })]);
    expect(uncovered.freshSnapshots).toBeNull();
    expect(uncovered.outOfBudget).toBeNull();
  });

  it('reads an empty queue as all clear only when every delivery state is known', () => {
    expect(allDeliveryKnown([row('a', 'paused'), row('b', 'schedule')])).toBe(true);
    expect(allDeliveryKnown([row('a', 'paused'), row('b', 'unknown')])).toBe(false);
    expect(allDeliveryKnown([row('a', 'paused'), row('b')])).toBe(false);
    expect(allDeliveryKnown([])).toBe(false);
  });

  it('filters evidence to stale or unavailable rows', () => {
    const { rows } = monitorFigures([
      shop([row('a'), row('b', undefined, 'stale'), row('c', undefined, 'unavailable')]),
    ]);
    expect(filterEvidence(rows, 'unknown').map((r) => r.localId)).toEqual(['b', 'c']);
    expect(filterEvidence(rows, 'all')).toHaveLength(3);
  });

  it.each([
    ['Tokyo', '2026-12-13T05:07:00.000Z', 'Asia/Tokyo', '12-13 14:07'],
    ['UTC when the zone is unknown', '2026-12-13T05:07:00.000Z', null, '12-13 05:07'],
    ['a bad zone', '2026-12-13T05:07:00.000Z', 'Mars/Olympus', '—'],
    ['a missing time', null, 'Asia/Tokyo', '—'],
    ['an unreadable time', 'soon', 'Asia/Tokyo', '—'],
  ])('writes budget times in the shop zone: %s', (_, value, zone, expected) => {
    expect(budgetTime(value, zone)).toBe(expected);
  });

  it('writes usage and received kinds', () => {
    expect(usageText(87.25)).toBe('87.3%');
    expect(usageText(null)).toBe('—');
    expect(receivedKindsText(['sp_campaigns', 'sb_campaigns'])).toBe('SP / SB');
    expect(receivedKindsText([])).toBe('—');
  });
});

describe('page parameters', () => {
  it('defaults to the last seven completed Los Angeles days and the 14-day window', () => {
    // 03:00 UTC on the 13th is still the 12th in Los Angeles.
    const params = readDashboardParams(new URLSearchParams(), new Date('2026-12-13T03:00:00Z'));
    expect(params).toEqual({
      view: 'performance',
      from: '2026-12-05',
      to: '2026-12-11',
      attributionWindow: '14d',
      overviewAccountId: null,
    });
    expect(readDashboardParams(new URLSearchParams('view=monitor')).view).toBe('monitor');
    expect(readDashboardParams(new URLSearchParams('view=other')).view).toBe('performance');
  });

  it.each([
    ['2026-11-01', '2026-11-30', '7d', true],
    ['2026-11-30', '2026-11-01', '7d', false],
    ['2024-02-30', '2024-03-01', '7d', false],
    ['2026-11-01', '2026-11-30', '3d', false],
  ])('%s to %s with %s is valid: %s', (from, to, attributionWindow, valid) => {
    expect(isValidPeriod({ from, to, attributionWindow })).toBe(valid);
  });
});

describe('focus campaigns', () => {
  const t = (key: string, values?: Record<string, unknown>) => `${key} ${JSON.stringify(values)}`;
  const money = (value: number | null) => (value === null ? '—' : `$${value}`);
  const entry = (sales: number, clicks: number) => ({
    accountId: 'acct-1',
    profileId: 'p1',
    accountName: 'Northwind',
    campaignId: 'cmp-9',
    campaignName: 'Towels',
    spend: 12,
    sales,
    clicks,
  });

  it.each([
    [0, 12, 'design.noAttributedSales {"clicks":12}'],
    [0, 0, 'design.spendEvidence {"spend":"$12","sales":"$0"}'],
    [30, 12, 'design.spendEvidence {"spend":"$12","sales":"$30"}'],
  ])('sales %s with %s clicks gives its evidence', (sales, clicks, evidence) => {
    const row = focusRow(entry(sales, clicks), t, money);
    expect(row.evidence).toBe(evidence);
    expect(row.id).toBe('acct-1:cmp-9');
    expect(row.object).toBe('Northwind · Towels');
  });

  it('searches object and evidence ignoring case', () => {
    const rows = [focusRow(entry(0, 12), t, money)];
    expect(searchFocus(rows, 'TOWELS', 'en-US')).toHaveLength(1);
    expect(searchFocus(rows, 'noattributed', 'en-US')).toHaveLength(1);
    expect(searchFocus(rows, 'kitchen', 'en-US')).toHaveLength(0);
  });

  it('opens the detail with the row account and the dashboard period', () => {
    const target = focusTarget(
      'sp',
      entry(1, 1),
      '?view=performance&adAccountId=old&profileId=old&from=x',
      { from: '2026-11-01', to: '2026-11-07', attributionWindow: '14d' },
    );
    const [pathname, query] = target.split('?');
    expect(pathname).toBe('/sp/campaigns/cmp-9');
    const params = new URLSearchParams(query);
    expect(Object.fromEntries(params)).toEqual({
      view: 'performance',
      adAccountId: 'acct-1',
      profileId: 'p1',
      from: '2026-11-01',
      to: '2026-11-07',
      attributionWindow: '14d',
    });
  });
});
