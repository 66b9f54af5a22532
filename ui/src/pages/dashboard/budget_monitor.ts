// The figures of the budget monitor: coverage, shops with gaps, the delivery-issue queue in the
// order an operator should act on it, and the evidence list with its stale filter.
import type { BudgetAccount, BudgetRow, DeliveryIssue } from './dashboard_client';

const ISSUE_PRIORITY: Partial<Record<DeliveryIssue, number>> = {
  payment: 0,
  account_budget: 1,
  portfolio_budget: 2,
  campaign_budget: 3,
  review: 4,
  incomplete: 5,
};
const OTHER_PRIORITY = 9;

export const issuePriority = (issue: DeliveryIssue | undefined) =>
  (issue && ISSUE_PRIORITY[issue]) ?? OTHER_PRIORITY;

export interface MonitorRow extends BudgetRow {
  accountId: string;
  shopName: string;
  currency: string | null;
  timezone: string | null;
  receivedAt: string | null;
}

export const deliveryKnown = (row: BudgetRow) =>
  row.deliveryIssue !== undefined && row.deliveryIssue !== 'unknown';

export interface MonitorFigures {
  shops: number;
  /** "fresh / total", null unless every shop reports coverage. */
  freshSnapshots: { fresh: number; total: number } | null;
  shopsWithGaps: number;
  rows: MonitorRow[];
  known: number;
  queue: MonitorRow[];
  /** Null when no row has a known delivery state. */
  outOfBudget: number | null;
}

export function monitorRows(accounts: BudgetAccount[]): MonitorRow[] {
  return accounts.flatMap((account) =>
    (account.rows ?? []).map((row) => ({
      ...row,
      accountId: account.accountId,
      shopName: account.shopName,
      currency: account.currency,
      timezone: account.timezone,
      receivedAt: account.receivedAt,
    })),
  );
}

export function monitorFigures(accounts: BudgetAccount[]): MonitorFigures {
  const rows = monitorRows(accounts);
  const known = rows.filter(deliveryKnown);
  const queue = known
    .filter((row) => row.deliveryIssue !== 'paused' && row.deliveryIssue !== 'schedule')
    .map((row, index) => ({ row, index }))
    .sort(
      (a, b) =>
        issuePriority(a.row.deliveryIssue) - issuePriority(b.row.deliveryIssue) ||
        a.index - b.index,
    )
    .map(({ row }) => row);
  const covered = accounts.length > 0 && accounts.every((account) => account.coverage);
  return {
    shops: accounts.length,
    freshSnapshots: covered
      ? accounts.reduce(
          (sum, account) => ({
            fresh: sum.fresh + (account.coverage?.fresh ?? 0),
            total: sum.total + (account.coverage?.total ?? 0),
          }),
          { fresh: 0, total: 0 },
        )
      : null,
    shopsWithGaps: accounts.filter((account) => account.status !== 'available').length,
    rows,
    known: known.length,
    queue,
    outOfBudget:
      known.length === 0
        ? null
        : queue.filter((row) => row.deliveryIssue === 'campaign_budget').length,
  };
}

export type EvidenceFilter = 'all' | 'unknown';

export function filterEvidence(rows: MonitorRow[], filter: EvidenceFilter): MonitorRow[] {
  return filter === 'all' ? rows : rows.filter((row) => row.freshness !== 'fresh');
}

/** Whether the empty queue may be read as "no explicit block": every row's state is known. */
export function allDeliveryKnown(rows: BudgetRow[]): boolean {
  return rows.length > 0 && rows.every(deliveryKnown);
}
