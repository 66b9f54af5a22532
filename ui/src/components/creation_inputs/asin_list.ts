import { TARGET_LIMIT, splitLines, type BulkIssue } from './bulk_lines';
import { isAsinText } from './decimal_text';

export interface AsinListParse {
  asins: string[];
  issues: BulkIssue[];
}

/** Parses the target ASIN text area: trimmed, in capitals, blank lines skipped. Never fails. */
export function parseAsinList(text: string): AsinListParse {
  const asins: string[] = [];
  const issues: BulkIssue[] = [];
  const seen = new Set<string>();
  const lines = splitLines(text);
  for (let index = 0; index < lines.length; index++) {
    const asin = lines[index].trim().toUpperCase();
    if (asin === '') continue;
    const line = index + 1;
    if (!isAsinText(asin)) issues.push({ line, code: 'asin', value: asin });
    if (seen.has(asin)) issues.push({ line, code: 'duplicate', value: asin });
    else seen.add(asin);
    asins.push(asin);
    if (asins.length > TARGET_LIMIT) issues.push({ line, code: 'limit', value: asin });
  }
  return { asins, issues };
}

/** The text area after a suggestion was ticked (added once) or unticked (every copy removed). */
export function toggleAsinLine(text: string, asin: string, chosen: boolean): string {
  const lines = splitLines(text);
  const isThis = (line: string) => line.trim().toUpperCase() === asin;
  if (!chosen) return lines.filter((line) => !isThis(line)).join('\n');
  if (lines.some(isThis)) return text;
  const kept = lines.slice();
  while (kept.length > 0 && kept[kept.length - 1].trim() === '') kept.pop();
  return [...kept, asin].join('\n');
}
