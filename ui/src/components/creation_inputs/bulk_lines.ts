// Pasted lists share one line model: lines are numbered from 1 counting blank ones, so an issue's
// number matches what the user sees in the text area.

/** Issue codes of the pasted keyword and ASIN lists; each has a `bulk.issue.<code>` text. */
export type BulkIssueCode =
  'columns' | 'length' | 'words' | 'match' | 'bid' | 'duplicate' | 'asin' | 'limit';

export interface BulkIssue {
  line: number;
  code: BulkIssueCode;
  /** The offending value as the user typed it (the keyword text or the ASIN). */
  value: string;
}

/** Targets one pasted list may hold, and one batch may create. */
export const TARGET_LIMIT = 100;

/** How much of an offending value the feedback repeats. */
export const ISSUE_VALUE_LENGTH = 100;

// Spreadsheets paste CRLF; a lone CR (old Mac exports) also ends a line.
const LINE_BREAK = /\r\n|\n|\r/;

export function splitLines(text: string): string[] {
  return text === '' ? [] : text.split(LINE_BREAK);
}

/** The text without the given (1-based) lines; every other line, blank ones too, is kept. */
export function removeLines(text: string, lines: Iterable<number>): string {
  const drop = new Set(lines);
  return splitLines(text)
    .filter((_, index) => !drop.has(index + 1))
    .join('\n');
}

/** The lines flagged `duplicate`, for the "keep first" clean-up. */
export function duplicateLines(issues: readonly BulkIssue[]): number[] {
  return issues.filter((issue) => issue.code === 'duplicate').map((issue) => issue.line);
}

/** Lines trimmed, blank lines dropped: the SKU text area and the brand ASIN text area. */
export function nonBlankLines(
  text: string,
  transform: (line: string) => string = (l) => l,
): string[] {
  const out: string[] = [];
  for (const line of splitLines(text)) {
    const trimmed = transform(line.trim());
    if (trimmed !== '') out.push(trimmed);
  }
  return out;
}

export const upperLines = (text: string) => nonBlankLines(text, (line) => line.toUpperCase());
