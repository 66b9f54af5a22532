import type { ResourceRow } from './types';

/** Rows are plain records; columns and search keys name their fields by text. */
export function fieldValue(row: ResourceRow, key: string): unknown {
  return (row as unknown as Record<string, unknown>)[key];
}

/** A cell's default content: the value as text, "-" when there is none. */
export function cellText(value: unknown): string {
  return value === null || value === undefined ? '-' : String(value);
}

/** The text an editor starts from: null and absent values start empty. */
export function editorText(value: unknown): string {
  return value === null || value === undefined ? '' : String(value);
}
