import { describe, expect, it } from 'vitest';
import { duplicateLines, removeLines } from '../bulk_lines';
import { keywordsToText, parseKeywordList, type KeywordListOptions } from '../keyword_list';

const SP: KeywordListOptions = { defaultMatch: 'EXACT', defaultBid: '0.50' };
const SB: KeywordListOptions = { ...SP, sponsoredBrands: true };

const codesOf = (text: string, options = SP) =>
  parseKeywordList(text, options).issues.map((issue) => `${issue.line}:${issue.code}`);

describe('parseKeywordList', () => {
  it.each([
    ['defaults fill blank columns', 'running shoes\tphrase', SP, [], 'running shoes|PHRASE|0.50'],
    ['all three columns', 'shoes\tbroad\t1.25', SP, [], 'shoes|BROAD|1.25'],
    ['blank match column keeps the bid', 'shoes\t\t2', SP, [], 'shoes|EXACT|2'],
    ['columns are trimmed', '  shoes  \t PHRASE \t 0.75 ', SP, [], 'shoes|PHRASE|0.75'],
    ['four columns', 'a\tEXACT\t1\textra', SP, ['1:columns'], 'a|EXACT|1'],
    ['control character', 'sh\u0001oes', SP, ['1:length'], 'sh\u0001oes|EXACT|0.50'],
    ['DEL character', 'shoes\u007f', SP, ['1:length'], 'shoes\u007f|EXACT|0.50'],
    ['empty text before a tab', '\tEXACT\t1', SP, ['1:length'], '|EXACT|1'],
    ['80 characters', 'k'.repeat(80), SP, [], `${'k'.repeat(80)}|EXACT|0.50`],
    ['81 characters', 'k'.repeat(81), SP, ['1:length'], `${'k'.repeat(81)}|EXACT|0.50`],
    ['80 emoji count as 80', '👟'.repeat(80), SP, [], `${'👟'.repeat(80)}|EXACT|0.50`],
    ['unknown match', 'shoes\tfuzzy', SP, ['1:match'], 'shoes|FUZZY|0.50'],
    [
      'bid of 7 digits and 2 decimals',
      'shoes\tEXACT\t1234567.89',
      SP,
      [],
      'shoes|EXACT|1234567.89',
    ],
    ['bid of 8 digits', 'shoes\tEXACT\t12345678', SP, ['1:bid'], 'shoes|EXACT|12345678'],
    ['zero bid', 'shoes\tEXACT\t0', SP, ['1:bid'], 'shoes|EXACT|0'],
    ['0.00 bid', 'shoes\tEXACT\t0.00', SP, ['1:bid'], 'shoes|EXACT|0.00'],
    ['three decimals', 'shoes\tEXACT\t0.505', SP, ['1:bid'], 'shoes|EXACT|0.505'],
    ['negative bid', 'shoes\tEXACT\t-1', SP, ['1:bid'], 'shoes|EXACT|-1'],
    ['comma decimal', 'shoes\tEXACT\t1,5', SP, ['1:bid'], 'shoes|EXACT|1,5'],
    [
      '11 words in SB',
      'a b c d e f g h i j k',
      SB,
      ['1:words'],
      'a b c d e f g h i j k|EXACT|0.50',
    ],
    ['11 words in SP', 'a b c d e f g h i j k', SP, [], 'a b c d e f g h i j k|EXACT|0.50'],
    ['10 words in SB', 'a b c d e f g h i j', SB, [], 'a b c d e f g h i j|EXACT|0.50'],
    [
      'several issues on one line',
      `${'k'.repeat(81)}\tnope\t0\tx`,
      SP,
      ['1:columns', '1:length', '1:match', '1:bid'],
      `${'k'.repeat(81)}|NOPE|0`,
    ],
  ])('%s', (_name, text, options, issues, entry) => {
    const parsed = parseKeywordList(text, options);
    expect(parsed.issues.map((issue) => `${issue.line}:${issue.code}`)).toEqual(issues);
    expect(parsed.entries.map((e) => `${e.text}|${e.match}|${e.bid}`)).toEqual([entry]);
  });

  it('numbers lines counting blank ones, which make no entry', () => {
    const parsed = parseKeywordList('shoes\n\n   \r\nboots\tnope', SP);
    expect(parsed.entries.map((e) => e.text)).toEqual(['shoes', 'boots']);
    expect(parsed.issues).toEqual([{ line: 4, code: 'match', value: 'boots' }]);
  });

  it('flags a later duplicate (case-insensitive, same match) and only that line', () => {
    const text = 'Shoes\nshoes\tPHRASE\nshoes\nSHOES\tphrase';
    expect(codesOf(text)).toEqual(['3:duplicate', '4:duplicate']);
    const issues = parseKeywordList(text, SP).issues;
    expect(removeLines(text, duplicateLines(issues))).toBe('Shoes\nshoes\tPHRASE');
  });

  it('dedupe keeps blank lines and every other line as typed', () => {
    const text = 'Shoes\n\nshoes\nboots';
    const issues = parseKeywordList(text, SP).issues;
    expect(removeLines(text, duplicateLines(issues))).toBe('Shoes\n\nboots');
  });

  it('flags every entry from the 101st on, not blank lines', () => {
    const lines = Array.from({ length: 102 }, (_, i) => `kw ${i + 1}`);
    lines.splice(50, 0, '');
    expect(codesOf(lines.join('\n'))).toEqual(['102:limit', '103:limit']);
    expect(codesOf(lines.slice(0, 101).join('\n'))).toEqual([]);
  });

  it('writes entries back one per line, tab separated, and reads them again unchanged', () => {
    const entries = [
      { text: 'running shoes', match: 'PHRASE', bid: '0.50' },
      { text: 'boots', match: 'EXACT', bid: '1.2' },
    ];
    const text = keywordsToText(entries);
    expect(text).toBe('running shoes\tPHRASE\t0.50\nboots\tEXACT\t1.2');
    expect(parseKeywordList(text, SP)).toEqual({ entries, issues: [] });
  });

  it('parses an empty text to nothing', () => {
    expect(parseKeywordList('', SP)).toEqual({ entries: [], issues: [] });
  });
});
