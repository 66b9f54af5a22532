import { fieldValue } from './row_fields';
import type { ResourceRow } from './types';

/** Answers the rows a search text keeps; built once per list so a keystroke only compares. */
export interface RowSearch<T> {
  (text: string): readonly T[];
  /** Prepares the compared texts now, so the first keystroke need not. */
  warm: () => void;
}

// Searched fields of a row are kept as one lower-case text, joined by a character no one types.
const FIELD_SEPARATOR = '\u0000';

/**
 * Prepares the search of `rows` over the fields `keys`: each searched field is turned into lower
 * case once, on the first search or when `warm` is called, rather than on every keystroke. A list
 * nobody searches costs nothing.
 */
export function prepareSearch<T extends ResourceRow>(
  rows: readonly T[],
  keys: readonly string[] | undefined,
): RowSearch<T> {
  let haystacks: string[] | null = null;
  const warm = () => {
    if (haystacks || !keys || keys.length === 0) return;
    haystacks = rows.map((row) => {
      let text = '';
      for (const key of keys) {
        const value = fieldValue(row, key);
        if (value) text += String(value).toLowerCase() + FIELD_SEPARATOR;
      }
      return text;
    });
  };
  const search = (text: string): readonly T[] => {
    if (!keys || keys.length === 0 || text.trim() === '') return rows;
    warm();
    const needle = text.toLowerCase();
    const texts = haystacks ?? [];
    return rows.filter((_row, index) => texts[index].includes(needle));
  };
  return Object.assign(search, { warm });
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
