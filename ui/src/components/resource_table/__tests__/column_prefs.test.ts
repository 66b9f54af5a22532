import {
  columnPrefsKey,
  hiddenColumnsFor,
  readHiddenColumns,
  writeHiddenColumns,
} from '../column_prefs';

const scopeA = JSON.stringify({ platform: 'amazon', adAccountId: '1' });
const scopeB = JSON.stringify({ platform: 'amazon', adAccountId: '2' });

describe('column preference key', () => {
  it.each([
    ['plain key uses its first element', ['ads-portfolios', { state: 'x' }], 'ads-portfolios'],
    ['scoped key uses the page part', ['ads', scopeA, 'sp-campaigns', 7], 'sp-campaigns'],
    ['another scope, same entry', ['ads', scopeB, 'sp-campaigns'], 'sp-campaigns'],
    ['a non-text list key is written as JSON', [['a', 1]], '["a",1]'],
    ['an "ads" key without page parts is not scoped', ['ads', scopeA], 'ads'],
  ])('%s', (_case, queryKey, listKey) => {
    expect(columnPrefsKey(queryKey)).toBe(`tavrin:colprefs:${listKey}`);
  });
});

describe('stored hidden columns', () => {
  it.each([
    ['a list of keys', '["spend","clicks"]', ['spend', 'clicks']],
    ['not JSON', '{oops', []],
    ['not a list', '{"spend":true}', []],
    ['a list with junk keeps the texts', '["spend",3,null]', ['spend']],
  ])('reads %s', (_case, stored, expected) => {
    localStorage.setItem('tavrin:colprefs:t', stored);
    expect(readHiddenColumns('tavrin:colprefs:t')).toEqual(expected);
  });

  it('writes a JSON list and survives a failing storage', () => {
    writeHiddenColumns('tavrin:colprefs:t', ['spend']);
    expect(localStorage.getItem('tavrin:colprefs:t')).toBe('["spend"]');
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    expect(() => writeHiddenColumns('tavrin:colprefs:t', ['x'])).not.toThrow();
  });

  it('hides every column that is not shown', () => {
    const columns = [
      { key: 'name', label: 'Name' },
      { key: 'spend', label: 'Spend' },
    ];
    expect(hiddenColumnsFor(columns, ['name'])).toEqual(['spend']);
    expect(hiddenColumnsFor(columns, ['name', 'spend'])).toEqual([]);
  });
});
