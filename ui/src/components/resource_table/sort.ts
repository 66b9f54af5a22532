import type { ResourceRow, SortDirection } from './types';

type SortKey = number | string;

// A missing value is the empty text; against a number the empty text weighs 0.
function sortKey(value: unknown): SortKey {
  if (value === null || value === undefined) return '';
  return typeof value === 'number' ? value : String(value);
}

function order(a: SortKey, b: SortKey): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

/**
 * Numbers compare numerically, texts by character codes. A number against the empty text compares
 * with 0; against any other text both compare as texts, which keeps the order total.
 */
export function compareValues(a: unknown, b: unknown): number {
  const x = sortKey(a);
  const y = sortKey(b);
  if (typeof x === 'number' && typeof y === 'number') return order(x, y);
  if (typeof x === 'number' && y === '') return order(x, 0);
  if (x === '' && typeof y === 'number') return order(0, y);
  return order(String(x), String(y));
}

/**
 * A stable sort: rows with equal values keep their loaded order in both directions, so a
 * descending sort is not merely the ascending one reversed.
 */
export function sortRows<T extends ResourceRow>(
  rows: readonly T[],
  valueOf: (row: T) => unknown,
  direction: SortDirection,
): T[] {
  const sign = direction === 'ascending' ? 1 : -1;
  const keyed = rows.map((row, index) => ({ row, index, key: sortKey(valueOf(row)) }));
  keyed.sort((a, b) => sign * compareValues(a.key, b.key) || a.index - b.index);
  return keyed.map((entry) => entry.row);
}
