import { figureValue, type Figure } from '../../../i18n';
import type { AdGroup } from '../children_client';
import type { ReportRow } from './detail_client';

/** Spend, sales and ACoS of one ad group; null where unknown. */
export interface GroupSums {
  spend: number | null;
  sales: number | null;
  acos: number | null;
}

const finite = (value: unknown): value is number =>
  typeof value === 'number' && Number.isFinite(value);

function sumOf(rows: ReportRow[], field: 'spend' | 'sales'): number | null {
  if (rows.length === 0 || !rows.every((row) => finite(row[field]))) return null;
  return rows.reduce((total, row) => total + (row[field] as number), 0);
}

/** The group's rows are those naming its id or its Amazon id; one row without a figure makes it unknown. */
export function groupSums(group: AdGroup, rows: ReportRow[]): GroupSums {
  const own = rows.filter(
    (row) =>
      row.dimension != null &&
      (row.dimension === group.id ||
        (group.amazonAdGroupId != null && row.dimension === group.amazonAdGroupId)),
  );
  const spend = sumOf(own, 'spend');
  const sales = sumOf(own, 'sales');
  const acos = spend !== null && sales !== null && sales > 0 ? spend / sales : null;
  return { spend, sales, acos };
}

/** `numerator ÷ divisor` when both are known and the divisor is above zero. */
export function ratioOf(numerator: Figure, divisor: Figure): number | null {
  const top = figureValue(numerator);
  const bottom = figureValue(divisor);
  return top === null || bottom === null || bottom <= 0 ? null : top / bottom;
}

interface TargetEntry {
  adGroupId?: unknown;
  isNegative?: unknown;
  state?: unknown;
}

/** Positive, non-archived keywords and targets per ad group id. */
export function targetCounts(entries: readonly TargetEntry[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const entry of entries) {
    if (entry.isNegative === true || typeof entry.adGroupId !== 'string') continue;
    if (String(entry.state ?? '').toLowerCase() === 'archived') continue;
    counts.set(entry.adGroupId, (counts.get(entry.adGroupId) ?? 0) + 1);
  }
  return counts;
}
