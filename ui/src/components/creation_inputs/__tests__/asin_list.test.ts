import { describe, expect, it } from 'vitest';
import { parseAsinList, toggleAsinLine } from '../asin_list';

describe('parseAsinList', () => {
  it.each([
    ['capitals and trimming', '  b07xyz1234 ', ['B07XYZ1234'], []],
    ['9 characters', 'B07XYZ123', ['B07XYZ123'], ['1:asin']],
    ['11 characters', 'B07XYZ12345', ['B07XYZ12345'], ['1:asin']],
    ['punctuation', 'B07-XYZ123', ['B07-XYZ123'], ['1:asin']],
    [
      'repeated in other case',
      'B07XYZ1234\n\nb07xyz1234',
      ['B07XYZ1234', 'B07XYZ1234'],
      ['3:duplicate'],
    ],
    ['blank only', '\n  \n', [], []],
  ])('%s', (_name, text, asins, issues) => {
    const parsed = parseAsinList(text);
    expect(parsed.asins).toEqual(asins);
    expect(parsed.issues.map((issue) => `${issue.line}:${issue.code}`)).toEqual(issues);
  });

  it('flags every entry from the 101st on', () => {
    const text = Array.from({ length: 101 }, (_, i) => `B${String(i).padStart(9, '0')}`).join('\n');
    expect(parseAsinList(text).issues).toEqual([{ line: 101, code: 'limit', value: 'B000000100' }]);
  });
});

describe('toggleAsinLine', () => {
  it.each([
    ['adds to the end', 'B000000001', 'B000000002', true, 'B000000001\nB000000002'],
    ['adds once', 'b000000002\nB000000001', 'B000000002', true, 'b000000002\nB000000001'],
    [
      'drops trailing blank lines before adding',
      'B000000001\n\n',
      'B000000002',
      true,
      'B000000001\nB000000002',
    ],
    ['adds to an empty area', '', 'B000000002', true, 'B000000002'],
    [
      'removes every copy',
      'B000000002\nB000000001\n b000000002',
      'B000000002',
      false,
      'B000000001',
    ],
  ])('%s', (_name, text, asin, chosen, expected) => {
    expect(toggleAsinLine(text, asin, chosen)).toBe(expected);
  });
});
