import { csvCell, csvFileName, reportCsv } from '../report_csv';

describe('csvCell', () => {
  it.each([
    ['a dimension that is a formula', '=SUM(A1)', `"'=SUM(A1)"`],
    ['a negative number', -5, '"-5"'],
    ['text that reads as a negative number', '-5', `"'-5"`],
    ['a plus sign', '+1 search', `"'+1 search"`],
    ['an at sign', '@home', `"'@home"`],
    ['a leading tab', '\tname', `"'\tname"`],
    ['a leading carriage return', '\rname', `"'\rname"`],
    ['a quote inside a name', 'Spring "Sale" ads', '"Spring ""Sale"" ads"'],
    ['a guarded value with a quote', '="x"', `"'=""x"""`],
    ['an empty value', null, '""'],
    ['a missing value', undefined, '""'],
    ['a plain number', 12.5, '"12.5"'],
    ['zero', 0, '"0"'],
  ])('%s', (_case, value, cell) => {
    expect(csvCell(value)).toBe(cell);
  });
});

describe('reportCsv', () => {
  it('writes a BOM, the header and CRLF lines, compared as bytes', () => {
    const text = reportCsv([
      {
        date: '2026-11-01',
        reportKind: 'sp_campaigns',
        dimension: '=SUM(A1)',
        impressions: 10,
        clicks: 2,
        spend: -5,
        sales: null,
        orders: 0,
        acos: 0.25,
      },
    ]);
    const expected =
      '\uFEFF"date","reportKind","dimension","impressions","clicks","spend","sales","orders","acos"' +
      '\r\n"2026-11-01","sp_campaigns","\'=SUM(A1)","10","2","-5","","0","0.25"';
    const bytes = new TextEncoder().encode(text);
    expect(Array.from(bytes.slice(0, 3))).toEqual([0xef, 0xbb, 0xbf]);
    expect(bytes).toEqual(new TextEncoder().encode(expected));
    expect(text).not.toMatch(/[^\r]\n/);
  });

  it('writes only the header when no row is loaded', () => {
    expect(reportCsv([]).split('\r\n')).toHaveLength(1);
  });

  it('names the file after the kind and the range', () => {
    expect(csvFileName('sb_keywords', '2026-11-01', '2026-11-30')).toBe(
      'sb_keywords-2026-11-01-2026-11-30.csv',
    );
  });
});
