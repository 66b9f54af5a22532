import { searchRows } from '../search';
import { compareValues, RADIX_MIN_ROWS, sortRows, sortRowsBy } from '../sort';
import { fieldValue } from '../row_fields';

type Row = { id: number; name?: string | null; note?: string | number; spend?: number | null };

const ids = (rows: readonly Row[]) => rows.map((row) => row.id);

describe('searchRows', () => {
  const rows: Row[] = [
    { id: 1, name: 'Summer Sale', note: 'top' },
    { id: 2, name: ' summer', note: 0 },
    { id: 3, name: null, note: 'SUMMER gifts' },
    { id: 4, name: 'Winter', note: 17 },
    { id: 5, name: '' },
  ];
  it.each([
    ['matches case-insensitively in any searched field', 'summer', [1, 2, 3]],
    ['keeps leading spaces, so only values holding them match', ' summer', [2]],
    ['treats a blank text as no search', '   ', [1, 2, 3, 4, 5]],
    ['never matches a 0 value', '0', []],
    ['matches numbers by their text', '17', [4]],
    ['finds nothing when nothing contains the text', 'autumn', []],
  ])('%s', (_case, text, expected) => {
    expect(ids(searchRows(rows, text, ['name', 'note']))).toEqual(expected);
  });

  it('keeps every row without search keys', () => {
    expect(searchRows(rows, 'summer', undefined)).toBe(rows);
    expect(searchRows(rows, 'summer', [])).toBe(rows);
  });
});

describe('compareValues', () => {
  it.each([
    [2, 10, -1],
    [10, 2, 1],
    [3, 3, 0],
    ['B', 'a', -1], // character codes, upper case first
    ['10', '9', -1], // texts stay texts
    [undefined, 'a', -1], // missing is the empty text
    [null, '', 0],
    [undefined, 5, -1], // missing against a number weighs 0
    [undefined, -5, 1],
    [0, null, 0],
    [5, 'abc', -1], // a number against other text compares as text
  ])('%j vs %j → %i', (a, b, expected) => {
    expect(Math.sign(compareValues(a, b))).toBe(expected);
  });
});

describe('sortRows', () => {
  const rows: Row[] = [
    { id: 1, name: 'beta', spend: 5 },
    { id: 2, name: undefined, spend: null },
    { id: 3, name: 'alpha', spend: -2 },
    { id: 4, name: 'beta', spend: 5 },
    { id: 5, name: null, spend: 0 },
  ];
  const by = (key: string) => (row: Row) => fieldValue(row, key);

  it.each([
    ['text ascending puts missing values first', 'name', 'ascending', [2, 5, 3, 1, 4]],
    ['text descending keeps ties in loaded order', 'name', 'descending', [1, 4, 3, 2, 5]],
    ['number ascending sorts missing as 0', 'spend', 'ascending', [3, 2, 5, 1, 4]],
    ['number descending', 'spend', 'descending', [1, 4, 2, 5, 3]],
  ] as const)('%s', (_case, key, direction, expected) => {
    expect(ids(sortRows(rows, by(key), direction))).toEqual(expected);
  });

  it('sorts by a value of its own and leaves the input untouched', () => {
    const byLength = (row: Row) => row.name?.length ?? 0;
    expect(ids(sortRows(rows, byLength, 'descending'))).toEqual([3, 1, 4, 2, 5]);
    expect(ids(rows)).toEqual([1, 2, 3, 4, 5]);
  });
});

describe('sortRows on long lists', () => {
  // The order a comparison sort gives, as the reference for the radix path of long lists.
  const reference = (values: readonly unknown[], direction: 'ascending' | 'descending') =>
    values
      .map((value, index) => ({ value, index }))
      .sort(
        (a, b) =>
          (direction === 'ascending' ? 1 : -1) * compareValues(a.value, b.value) ||
          a.index - b.index,
      )
      .map((entry) => entry.index);

  // Small pools of values make many ties, which is where a stable order shows.
  const pools: [string, readonly unknown[]][] = [
    ['whole numbers with missing values', [0, 1, 2, 7, 65536, 1e9, null, undefined]],
    ['fractions, negatives and zeros', [-0, 0, 0.5, -0.5, 0.1, -1e-300, 1e-300, -12.75, 3.14]],
    ['infinities and extremes', [Infinity, -Infinity, Number.MAX_VALUE, -Number.MAX_VALUE, 1]],
    ['money with missing amounts', [12.5, 12.49, 0.02, 1234.5, null, 99999.99]],
    ['texts with missing values', ['beta', 'alpha', '', 'Beta', null, 'alpha ', undefined]],
    ['texts mixed with numbers', [5, 'abc', null, '10', 3]],
  ];
  const longList = (pool: readonly unknown[]) => {
    let seed = 7;
    const next = () => (seed = (seed * 48271) % 2147483647);
    const values = Array.from({ length: RADIX_MIN_ROWS * 3 }, () => pool[next() % pool.length]);
    return { values, rows: values.map((value, id) => ({ id, value })) };
  };

  it.each(pools)('orders %s as comparison would, both ways', (_case, pool) => {
    const { values, rows } = longList(pool);
    for (const direction of ['ascending', 'descending'] as const) {
      const sorted = sortRows(rows, (row) => row.value, direction);
      expect(sorted.map((row) => row.id)).toEqual(reference(values, direction));
    }
  });

  it('reads the values of a list and column once while its sort turns round', () => {
    const { values, rows } = longList(pools[0][1]);
    const valueOf = vi.fn((row: { value: unknown }) => row.value);
    const column = {};
    for (const direction of ['ascending', 'descending', 'ascending'] as const) {
      const sorted = sortRowsBy(rows, column, valueOf, direction);
      expect(sorted.map((row) => row.id)).toEqual(reference(values, direction));
    }
    expect(valueOf).toHaveBeenCalledTimes(rows.length);
    // Another list (a new search, a reload) is sorted afresh.
    sortRowsBy([...rows], column, valueOf, 'descending');
    expect(valueOf).toHaveBeenCalledTimes(rows.length * 2);
  });
});
