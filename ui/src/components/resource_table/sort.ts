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

// Keys are already normalised, so the common case of two numbers or two texts is one comparison.
function compareKeys(x: SortKey, y: SortKey): number {
  if (typeof x === typeof y) return order(x, y);
  if (typeof x === 'number') return y === '' ? order(x, 0) : order(String(x), y);
  return x === '' ? order(0, y) : order(x, String(y));
}

/**
 * Numbers compare numerically, texts by character codes. A number against the empty text compares
 * with 0; against any other text both compare as texts, which keeps the order total.
 */
export function compareValues(a: unknown, b: unknown): number {
  return compareKeys(sortKey(a), sortKey(b));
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
  keyed.sort((a, b) => sign * compareKeys(a.key, b.key) || a.index - b.index);
  return keyed.map((entry) => entry.row);
}
