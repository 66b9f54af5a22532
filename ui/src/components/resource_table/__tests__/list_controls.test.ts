import { choiceOptions } from '../choice_options';
import { activeFilters, listArgument, rowsQueryKey } from '../active_filters';
import { clampPage, pageCount, pageRows } from '../paging';
import { EMPTY_SELECTION, selectAllState, selectedRows, toggleAll, toggleRow } from '../selection';

const rows = Array.from({ length: 120 }, (_, index) => ({ id: index + 1 }));

describe('paging', () => {
  it.each([
    [120, 50, 3],
    [100, 50, 2],
    [0, 50, 1],
    [1, 50, 1],
    [10, 0, 1], // a nonsense page size shows one page
  ])('%i rows at %i a page make %i pages', (total, size, pages) => {
    expect(pageCount(total, size)).toBe(pages);
  });

  it.each([
    [0, 3, 1],
    [2, 3, 2],
    [7, 3, 3],
    [4, 1, 1],
  ])('page %i of %i is shown as %i', (page, pages, expected) => {
    expect(clampPage(page, pages)).toBe(expected);
  });

  it('slices the current page only', () => {
    expect(pageRows(rows, 3, 50).map((row) => row.id)).toEqual(
      Array.from({ length: 20 }, (_, index) => 101 + index),
    );
    expect(pageRows(rows, 1, 50)).toHaveLength(50);
  });
});

describe('selection', () => {
  it('"all" covers every loaded row, on every page', () => {
    expect(selectedRows(rows, 'all')).toHaveLength(120);
    expect(selectAllState(rows, 'all')).toBe('all');
  });

  it('ids select only loaded rows, in loaded order', () => {
    expect(selectedRows(rows, new Set([7, 3, 999]))).toEqual([{ id: 3 }, { id: 7 }]);
    expect(selectAllState(rows, new Set([3]))).toBe('some');
    expect(selectAllState(rows, EMPTY_SELECTION)).toBe('none');
  });

  it('unticking a row out of "all" keeps the others', () => {
    const next = toggleRow('all', 5, rows);
    expect(selectedRows(rows, next)).toHaveLength(119);
    expect(selectedRows(rows, toggleRow(next, 5, rows))).toHaveLength(120);
  });

  it('the header box selects all, then clears', () => {
    expect(toggleAll(rows, new Set([1]))).toBe('all');
    expect(toggleAll(rows, 'all')).toBe(EMPTY_SELECTION);
  });
});

describe('active filters', () => {
  it('drops filters left on all and appends the rest to the key', () => {
    const active = activeFilters({ state: 'enabled', type: '' });
    expect(active).toEqual({ state: 'enabled' });
    expect(rowsQueryKey(['ads-campaigns'], active)).toEqual([
      'ads-campaigns',
      { state: 'enabled' },
    ]);
    expect(listArgument(active)).toEqual({ state: 'enabled' });
    expect(listArgument(activeFilters({ type: '' }))).toBeUndefined();
  });
});

describe('choice options', () => {
  it('drops the empty value and repeats, keeping the first label', () => {
    expect(
      choiceOptions([
        { value: '', label: 'Any' },
        { value: 'a', label: 'A' },
        { value: 'a', label: 'A again' },
        { value: 'b', label: 'B' },
      ]),
    ).toEqual([
      { value: 'a', label: 'A' },
      { value: 'b', label: 'B' },
    ]);
  });
});
