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

/** Below this many rows a comparison sort is as quick and the radix tables are not worth filling. */
export const RADIX_MIN_ROWS = 1024;

const floatView = new Float64Array(1);
const wordView = new Uint32Array(floatView.buffer);
// Which half of the float's bits holds the sign, on this machine's byte order.
floatView[0] = -1;
const HIGH = wordView[1] === 0xbff00000 ? 1 : 0;
const LOW = 1 - HIGH;

/**
 * The keys as numbers when every key is a number or missing (counting as 0, as against any
 * number); undefined when a text or NaN takes part, which only comparisons order as intended.
 */
function numericKeys(keys: readonly SortKey[]): Float64Array | undefined {
  const numbers = new Float64Array(keys.length);
  for (let i = 0; i < keys.length; i += 1) {
    const key = keys[i];
    if (key === '') continue;
    if (typeof key !== 'number' || Number.isNaN(key)) return undefined;
    // -0 equals 0 for comparisons; its own bits would order it first.
    numbers[i] = key === 0 ? 0 : key;
  }
  return numbers;
}

/**
 * The stable ascending order of `numbers` (indices), by a radix sort over the bits of each float
 * turned into an unsigned order: with tens of thousands of rows, comparisons are what made a sort
 * take several frames.
 */
function radixOrder(numbers: Float64Array): Uint32Array {
  const count = numbers.length;
  const high = new Uint32Array(count);
  const low = new Uint32Array(count);
  for (let i = 0; i < count; i += 1) {
    floatView[0] = numbers[i];
    const h = wordView[HIGH];
    const l = wordView[LOW];
    // Negative floats order backwards by their bits: all flipped. Others: the sign bit set.
    if (h & 0x80000000) {
      high[i] = ~h >>> 0;
      low[i] = ~l >>> 0;
    } else {
      high[i] = (h | 0x80000000) >>> 0;
      low[i] = l;
    }
  }
  let order = new Uint32Array(count);
  for (let i = 0; i < count; i += 1) order[i] = i;
  let spare = new Uint32Array(count);
  const buckets = new Uint32Array(0x10000);
  for (const [words, shift] of [
    [low, 0],
    [low, 16],
    [high, 0],
    [high, 16],
  ] as const) {
    buckets.fill(0);
    for (let i = 0; i < count; i += 1) buckets[(words[i] >>> shift) & 0xffff] += 1;
    // A digit every key shares orders nothing (whole numbers leave the low half all zero).
    if (buckets[(words[0] >>> shift) & 0xffff] === count) continue;
    let place = 0;
    for (let digit = 0; digit < 0x10000; digit += 1) {
      const size = buckets[digit];
      buckets[digit] = place;
      place += size;
    }
    for (let i = 0; i < count; i += 1) {
      const index = order[i];
      spare[buckets[(words[index] >>> shift) & 0xffff]++] = index;
    }
    [order, spare] = [spare, order];
  }
  return order;
}

/**
 * The rows' sort keys and their stable ascending order, made once per column and read in both
 * directions. `same` tells whether two rows' keys are equal; undefined when the keys mix numbers
 * and texts, whose comparisons do not make equality a clean grouping: such lists are sorted again
 * for each direction.
 */
interface PreparedSort {
  ascending: ArrayLike<number>;
  same: ((a: number, b: number) => boolean) | undefined;
  keys: readonly SortKey[];
}

function prepareSort<T>(rows: readonly T[], valueOf: (row: T) => unknown): PreparedSort {
  const keys = rows.map((row) => sortKey(valueOf(row)));
  const numbers = rows.length >= RADIX_MIN_ROWS ? numericKeys(keys) : undefined;
  if (numbers)
    return { ascending: radixOrder(numbers), same: (a, b) => numbers[a] === numbers[b], keys };
  const order = keys.map((_, index) => index);
  order.sort((a, b) => compareKeys(keys[a], keys[b]) || a - b);
  const kinds = new Set(keys.map((key) => typeof key));
  const same =
    kinds.size === 1 ? (a: number, b: number) => compareKeys(keys[a], keys[b]) === 0 : undefined;
  return { ascending: order, same, keys };
}

/** The descending order from the stable ascending one: runs of equal keys keep their own order. */
function reversedRuns(
  ascending: ArrayLike<number>,
  same: (a: number, b: number) => boolean,
): Uint32Array {
  const result = new Uint32Array(ascending.length);
  let out = 0;
  let end = ascending.length;
  while (end > 0) {
    let start = end - 1;
    while (start > 0 && same(ascending[start - 1], ascending[end - 1])) start -= 1;
    for (let i = start; i < end; i += 1) result[out++] = ascending[i];
    end = start;
  }
  return result;
}

/** The rows in the prepared order of one direction. */
function sortedRows<T>(rows: readonly T[], prepared: PreparedSort, direction: SortDirection): T[] {
  const { ascending, same, keys } = prepared;
  let order: ArrayLike<number> = ascending;
  if (direction !== 'ascending') {
    if (same) order = reversedRuns(ascending, same);
    else {
      const descending = keys.map((_, index) => index);
      descending.sort((a, b) => -compareKeys(keys[a], keys[b]) || a - b);
      order = descending;
    }
  }
  const sorted = new Array<T>(order.length);
  for (let i = 0; i < order.length; i += 1) sorted[i] = rows[order[i]];
  return sorted;
}

/**
 * A stable sort: rows with equal values keep their loaded order in both directions, so a
 * descending sort is not merely the ascending one reversed. Long lists of numbers are ordered by
 * radix, anything else by comparison; both give the same order.
 */
export function sortRows<T extends ResourceRow>(
  rows: readonly T[],
  valueOf: (row: T) => unknown,
  direction: SortDirection,
): T[] {
  return sortedRows(rows, prepareSort(rows, valueOf), direction);
}

// Prepared orders by list and column, kept while the list lives: turning a column's sort round
// (ascending, descending, ascending again) reads its order instead of sorting the list again.
const preparedOrders = new WeakMap<object, Map<object, PreparedSort>>();

/** `sortRows` for a list and a column seen before: their prepared order is reused. */
export function sortRowsBy<T>(
  rows: readonly T[],
  column: object,
  valueOf: (row: T) => unknown,
  direction: SortDirection,
): T[] {
  let byColumn = preparedOrders.get(rows);
  if (!byColumn) {
    byColumn = new Map();
    preparedOrders.set(rows, byColumn);
  }
  let prepared = byColumn.get(column);
  if (!prepared) {
    prepared = prepareSort(rows, valueOf);
    byColumn.set(column, prepared);
  }
  return sortedRows(rows, prepared, direction);
}
