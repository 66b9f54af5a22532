// The loaded report rows as a CSV file: quoted cells, formula guard, CRLF lines and a byte-order
// mark so spreadsheet programs read it as UTF-8.

export const CSV_COLUMNS = [
  'date',
  'reportKind',
  'dimension',
  'impressions',
  'clicks',
  'spend',
  'sales',
  'orders',
  'acos',
] as const;

export type CsvRow = Partial<Record<(typeof CSV_COLUMNS)[number], unknown>>;

// Text a spreadsheet would run as a formula; numbers are safe as they are.
const FORMULA_START = /^[=+\-@\t\r]/;

export function csvCell(value: unknown): string {
  if (value === null || value === undefined) return '""';
  if (typeof value === 'number') return `"${value}"`;
  const text = String(value);
  const guarded = FORMULA_START.test(text) ? `'${text}` : text;
  // Most cells hold no quote; skipping the replace keeps a 10,000-row export quick.
  return `"${guarded.includes('"') ? guarded.replace(/"/g, '""') : guarded}"`;
}

export function reportCsv(rows: readonly CsvRow[]): string {
  const lines = [
    CSV_COLUMNS.map(csvCell).join(','),
    ...rows.map((row) => CSV_COLUMNS.map((column) => csvCell(row[column])).join(',')),
  ];
  return `\uFEFF${lines.join('\r\n')}`;
}

export function csvFileName(kind: string, from: string, to: string): string {
  return `${kind}-${from}-${to}.csv`;
}

const RELEASE_AFTER_MS = 1000;

/** Starts the download at once; the object link is released a second later. */
export function downloadCsv(text: string, fileName: string): void {
  const url = URL.createObjectURL(new Blob([text], { type: 'text/csv;charset=utf-8' }));
  const anchor = document.createElement('a');
  anchor.href = url;
  anchor.download = fileName;
  anchor.style.display = 'none';
  document.body.appendChild(anchor);
  anchor.click();
  anchor.remove();
  setTimeout(() => URL.revokeObjectURL(url), RELEASE_AFTER_MS);
}
