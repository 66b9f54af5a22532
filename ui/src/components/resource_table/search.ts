import { fieldValue } from './row_fields';
import type { ResourceRow } from './types';

/** Answers the rows a search text keeps; built once per list so a keystroke only compares. */
export type RowSearch<T> = (text: string) => readonly T[];

/**
 * Prepares the search of `rows` over the fields `keys`: each searched field is turned into lower
 * case once, here, rather than on every keystroke.
 */
export function prepareSearch<T extends ResourceRow>(
  rows: readonly T[],
  keys: readonly string[] | undefined,
): RowSearch<T> {
  if (!keys || keys.length === 0) return () => rows;
  const haystacks = rows.map((row) =>
    keys.flatMap((key) => {
      const value = fieldValue(row, key);
      return value ? [String(value).toLowerCase()] : [];
    }),
  );
  return (text) => {
    if (text.trim() === '') return rows;
    const needle = text.toLowerCase();
    return rows.filter((_row, index) => haystacks[index].some((hay) => hay.includes(needle)));
  };
}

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
  return prepareSearch(rows, keys)(text);
}
