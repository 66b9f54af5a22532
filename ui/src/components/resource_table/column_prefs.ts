import type { ResourceColumn, ResourceRow } from './types';

export const COLUMN_PREFS_PREFIX = 'tavrin:colprefs:';

const SCOPED_KEY_HEAD = 'ads';

/**
 * The table's own list key: the first element of its query key, or for a scoped key ("ads", the
 * scope, then the page's parts) the first of the page's parts, so the entry outlives scope changes.
 */
export function listKeyOf(queryKey: readonly unknown[]): unknown {
  const scoped =
    queryKey.length >= 3 && queryKey[0] === SCOPED_KEY_HEAD && typeof queryKey[1] === 'string';
  return scoped ? queryKey[2] : queryKey[0];
}

function asText(value: unknown): string {
  if (typeof value === 'string') return value;
  if (value === undefined) return '';
  return JSON.stringify(value) ?? String(value);
}

export function columnPrefsKey(queryKey: readonly unknown[]): string {
  return COLUMN_PREFS_PREFIX + asText(listKeyOf(queryKey));
}

function storage(): Storage | undefined {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
}

/** Keys of the hidden columns; anything unreadable means nothing is hidden. */
export function readHiddenColumns(key: string): string[] {
  try {
    const raw = storage()?.getItem(key);
    if (!raw) return [];
    const parsed: unknown = JSON.parse(raw);
    return Array.isArray(parsed)
      ? parsed.filter((item): item is string => typeof item === 'string')
      : [];
  } catch {
    return [];
  }
}

/** A preference that cannot be stored only lasts for this view; that is no reason to fail. */
export function writeHiddenColumns(key: string, hidden: readonly string[]): void {
  try {
    storage()?.setItem(key, JSON.stringify(hidden));
  } catch {
    // ignored on purpose
  }
}

/** After a change in the columns menu, every column that is not shown is hidden. */
export function hiddenColumnsFor<T extends ResourceRow>(
  columns: readonly ResourceColumn<T>[],
  shownKeys: readonly string[],
): string[] {
  const shown = new Set(shownKeys);
  return columns.filter((column) => !shown.has(column.key)).map((column) => column.key);
}
