import { TARGET_LIMIT, splitLines, type BulkIssue, type BulkIssueCode } from './bulk_lines';
import { isPositiveDecimalText } from './decimal_text';

export const KEYWORD_MATCH_TYPES = ['EXACT', 'PHRASE', 'BROAD'] as const;
export type KeywordMatchType = (typeof KEYWORD_MATCH_TYPES)[number];

export interface KeywordEntry {
  text: string;
  /** Upper-cased as pasted; anything but the three match types is reported, not corrected. */
  match: string;
  bid: string;
}

export interface KeywordListOptions {
  defaultMatch: KeywordMatchType;
  defaultBid: string;
  /** Sponsored Brands keywords are limited to 10 words. */
  sponsoredBrands?: boolean;
}

export interface KeywordListParse {
  entries: KeywordEntry[];
  issues: BulkIssue[];
}

export const KEYWORD_MAX_LENGTH = 80;
export const SB_KEYWORD_MAX_WORDS = 10;

// C0 controls (0-31) and DEL (127); tabs never reach here because they separate the columns.
function hasControl(text: string): boolean {
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code < 32 || code === 127) return true;
  }
  return false;
}

function hasValidLength(text: string): boolean {
  if (text === '' || hasControl(text)) return false;
  // Counted in characters as the user sees them, so an emoji is one, not two.
  return text.length <= KEYWORD_MAX_LENGTH || [...text].length <= KEYWORD_MAX_LENGTH;
}

function wordCount(text: string): number {
  return text.split(/\s+/).filter((word) => word !== '').length;
}

const isMatchType = (match: string): match is KeywordMatchType =>
  (KEYWORD_MATCH_TYPES as readonly string[]).includes(match);

/**
 * Parses the keyword text area. Never fails: every non-blank line becomes an entry, with its
 * issues listed beside it; the caller refuses to save while any issue exists.
 */
export function parseKeywordList(text: string, options: KeywordListOptions): KeywordListParse {
  const entries: KeywordEntry[] = [];
  const issues: BulkIssue[] = [];
  const seen = new Set<string>();
  const lines = splitLines(text);
  for (let index = 0; index < lines.length; index++) {
    const raw = lines[index];
    if (raw.trim() === '') continue;
    const line = index + 1;
    const columns = raw.split('\t').map((column) => column.trim());
    const entry: KeywordEntry = {
      text: columns[0],
      match: (columns[1] || options.defaultMatch).toUpperCase(),
      bid: columns[2] || options.defaultBid,
    };
    const report = (code: BulkIssueCode) => issues.push({ line, code, value: entry.text });
    if (columns.length > 3) report('columns');
    if (!hasValidLength(entry.text)) report('length');
    if (options.sponsoredBrands && wordCount(entry.text) > SB_KEYWORD_MAX_WORDS) report('words');
    if (!isMatchType(entry.match)) report('match');
    if (!isPositiveDecimalText(entry.bid)) report('bid');
    const key = `${entry.match}\u0000${entry.text.toLocaleLowerCase('en-US')}`;
    if (seen.has(key)) report('duplicate');
    else seen.add(key);
    entries.push(entry);
    if (entries.length > TARGET_LIMIT) report('limit');
  }
  return { entries, issues };
}

/** Keywords written back into the text area: text, tab, match, tab, bid. */
export function keywordsToText(entries: readonly KeywordEntry[]): string {
  return entries.map((entry) => `${entry.text}\t${entry.match}\t${entry.bid}`).join('\n');
}
