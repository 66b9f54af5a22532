import { useEffect, useMemo } from 'react';
import { clampPage, pageCount, pageRows } from './paging';
import { fieldValue } from './row_fields';
import { prepareSearch } from './search';
import { sortRowsBy } from './sort';
import type { ResourceColumn, ResourceRow, SortState } from './types';

export interface VisibleRowsInput<T extends ResourceRow> {
  rows: readonly T[];
  searchText: string;
  searchKeys: readonly string[] | undefined;
  sort: SortState | null;
  columns: readonly ResourceColumn<T>[];
  pageSize: number | undefined;
  page: number;
}

export interface VisibleRows<T extends ResourceRow> {
  /** The rows of the current page: the only ones rendered. */
  shown: readonly T[];
  page: number;
  pages: number;
}

/** Search, then sort, then page; each step is memoised so paging never re-sorts and so on. */
export function useVisibleRows<T extends ResourceRow>(input: VisibleRowsInput<T>): VisibleRows<T> {
  const { rows, searchText, searchKeys, sort, columns, pageSize, page } = input;
  // Pages pass their search fields inline; the prepared search follows their content only.
  const searchFields = searchKeys?.join('\u0000');
  const search = useMemo(
    () => prepareSearch(rows, searchFields ? searchFields.split('\u0000') : undefined),
    [rows, searchFields],
  );
  // The texts searched are prepared when the browser is idle after a list arrives, so the rows
  // show first and the first keystroke still finds them ready.
  useEffect(() => {
    const idle = window.requestIdleCallback;
    if (!idle) return;
    const handle = idle(() => search.warm(), { timeout: 2000 });
    return () => window.cancelIdleCallback(handle);
  }, [search]);
  const searched = useMemo(() => search(searchText), [search, searchText]);
  const sortColumn = sort
    ? columns.find((column) => column.key === sort.key && column.sortable !== false)
    : undefined;
  const direction = sort?.direction;
  const sorted = useMemo(() => {
    if (!sortColumn || !direction) return searched;
    const key = sortColumn.key;
    const valueOf = sortColumn.sortValue ?? ((row: T) => fieldValue(row, key));
    return sortRowsBy(searched, sortColumn, valueOf, direction);
  }, [searched, sortColumn, direction]);
  const pages = pageSize === undefined ? 1 : pageCount(sorted.length, pageSize);
  const current = clampPage(page, pages);
  const shown = useMemo(
    () => (pageSize === undefined ? sorted : pageRows(sorted, current, pageSize)),
    [sorted, current, pageSize],
  );
  return { shown, page: current, pages };
}
