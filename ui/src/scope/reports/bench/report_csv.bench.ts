// Exporting 10,000 loaded report rows must stay within a frame or two of work so the window does
// not freeze. Run with
//   npx vitest bench --run src/scope/reports/bench
import { bench, describe } from 'vitest';
import { reportCsv, type CsvRow } from '../report_csv';

const ROWS = 10_000;

// Daily search-term rows: names with quotes, formula-like terms, missing ratios.
const rows: CsvRow[] = Array.from({ length: ROWS }, (_, i) => ({
  date: `2026-11-${String((i % 30) + 1).padStart(2, '0')}`,
  reportKind: 'sp_search_term',
  dimension: i % 97 === 0 ? `=HYPERLINK("x${i}")` : `towel set "${i % 300}" bath`,
  impressions: 1000 + i,
  clicks: i % 50,
  spend: (i % 5000) / 100,
  sales: i % 3 === 0 ? null : (i % 9000) / 100,
  orders: i % 7,
  acos: i % 3 === 0 ? null : 0.1234,
}));

describe('10,000 loaded report rows', () => {
  bench('CSV text', () => {
    reportCsv(rows);
  });
});
