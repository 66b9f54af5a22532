import { fieldValue } from './row_fields';
import type { ResourceRow } from './types';

/**
 * Keeps the rows where at least one searched field holds a truthy value containing the text,
 * case-insensitively. The text is matched as typed (surrounding spaces included); a text that is
 * blank after trimming keeps every row.
 */
export function searchRows<T extends ResourceRow>(
  rows: readonly T[],
  text: string,
  keys: readonly string[] | undefined,
): readonly T[] {
  if (!keys || keys.length === 0 || text.trim() === '') return rows;
  const needle = text.toLowerCase();
  return rows.filter((row) =>
    keys.some((key) => {
      const value = fieldValue(row, key);
      return Boolean(value) && String(value).toLowerCase().includes(needle);
    }),
  );
}
