// A 10,000-line spreadsheet paste: parsing, and the duplicate clean-up, must stay well inside one
// frame's worth of work or two so the text area does not freeze. Run with
//   npx vitest bench --run src/components/creation_inputs/bench
import { bench, describe } from 'vitest';
import { parseAsinList } from '../asin_list';
import { duplicateLines, removeLines } from '../bulk_lines';
import { parseKeywordList } from '../keyword_list';

const LINES = 10_000;
const options = { defaultMatch: 'EXACT', defaultBid: '0.50' } as const;

const clean = Array.from(
  { length: LINES },
  (_, i) =>
    `trail running shoes ${i}\t${['EXACT', 'PHRASE', 'BROAD'][i % 3]}\t${(i % 500) / 100 + 0.1}`,
).join('\n');
// Every third line repeats an earlier one, every seventh has a bad bid, blank lines between.
const messy = Array.from({ length: LINES }, (_, i) => {
  if (i % 11 === 0) return '';
  const text = `Running Shoes ${i % 3 === 0 ? i - 3 : i}`;
  return i % 7 === 0 ? `${text}\tphrase\t1.234` : `${text}\tphrase`;
}).join('\r\n');
const asins = Array.from(
  { length: LINES },
  (_, i) => `b0${String(i % 9000).padStart(8, '0')}`,
).join('\n');
const messyIssues = parseKeywordList(messy, options).issues;

describe('10,000 pasted lines', () => {
  bench('keywords, clean three columns', () => {
    parseKeywordList(clean, options);
  });
  bench('keywords, duplicates, bad bids and blank lines', () => {
    parseKeywordList(messy, options);
  });
  bench('ASINs with repeats', () => {
    parseAsinList(asins);
  });
  bench('remove duplicate lines', () => {
    removeLines(messy, duplicateLines(messyIssues));
  });
});
