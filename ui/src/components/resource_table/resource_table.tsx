import { memo, useCallback, useDeferredValue, useId, useMemo, useState } from 'react';
import { Center, Loader, Pagination, Stack } from '@mantine/core';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { LoadFailed } from '../load_failed';
import { activeFilters, listArgument, rowsQueryKey } from './active_filters';
import { BulkBar } from './bulk_bar';
import { CreateDialog } from './create_dialog';
import { errorMessage } from './error_message';
import { RowsTable } from './rows_table';
import {
  EMPTY_SELECTION,
  isRowSelected,
  selectAllState,
  selectedRows,
  type Selection,
  toggleAll,
  toggleRow,
} from './selection';
import { TableHeader } from './table_header';
import { type Texts, useTexts } from './texts';
import type {
  ResourceFilter,
  ResourceRow,
  ResourceTableProps,
  RowActionContext,
  RowId,
  SortState,
} from './types';
import { useColumnPrefs } from './use_column_prefs';
import { useStableKey } from './use_stable_key';
import { useVisibleRows } from './use_visible_rows';

const NO_ROWS: readonly never[] = [];
const NO_FILTERS: readonly ResourceFilter[] = [];
const NOT_A_LIST = 'the loaded rows are not a list';

// Unsorted, then ascending, then descending, then unsorted again.
function nextSort(current: SortState | null, key: string): SortState | null {
  if (current?.key !== key) return { key, direction: 'ascending' };
  return current.direction === 'ascending' ? { key, direction: 'descending' } : null;
}

/** The page control; it renders again only when the page or the number of pages changes. */
const TablePaging = memo(function TablePaging(props: {
  pages: number;
  page: number;
  onPage: (page: number) => void;
  texts: Texts;
}) {
  const { pages, page, onPage, texts } = props;
  return (
    <Pagination
      total={pages}
      value={page}
      onChange={onPage}
      getControlProps={(control) =>
        control === 'previous'
          ? { 'aria-label': texts('previousPage') }
          : control === 'next'
            ? { 'aria-label': texts('nextPage') }
            : {}
      }
      style={{ alignSelf: 'flex-end' }}
    />
  );
});

/**
 * The list screen section for one kind of record: header tools, bulk-action bar, the current page
 * of rows, page control and the create dialog. Filtering is the loader's job; search, sorting and
 * paging happen here on the loaded rows.
 */
export function ResourceTable<T extends ResourceRow>(props: ResourceTableProps<T>) {
  const { title, list, columns, searchKeys, filters, toolbar, columnPrefs } = props;
  const { sortable = false, pagination, selectionMode = 'none', bulkActions, rowActions } = props;
  const { createForm, emptyContent, loadFailedText, retryText, retryLoads } = props;
  const queryKey = useStableKey(props.queryKey);
  const texts = useTexts();
  const headingId = useId();
  const queryClient = useQueryClient();

  const [searchText, setSearchText] = useState('');
  const [filterValues, setFilterValues] = useState<Record<string, string>>({});
  const [sort, setSort] = useState<SortState | null>(null);
  const [page, setPage] = useState(1);
  const [selection, setSelection] = useState<Selection>(EMPTY_SELECTION);
  const [createOpen, setCreateOpen] = useState(false);
  // A form withdrawn while open (creation became unavailable) does not come back by itself.
  if (createOpen && !createForm) setCreateOpen(false);

  const active = useMemo(() => activeFilters(filterValues), [filterValues]);
  const query = useQuery({
    queryKey: rowsQueryKey(queryKey, active),
    queryFn: async () => {
      const loaded: unknown = await list(listArgument(active));
      // A loader answering something else than a list shows as a load failure, not a crash.
      if (!Array.isArray(loaded)) throw new Error(NOT_A_LIST);
      return loaded as T[];
    },
    ...(retryLoads === false ? { retry: false } : {}),
  });
  const rows: readonly T[] = query.data ?? NO_ROWS;

  const invalidate = useCallback(
    () => queryClient.invalidateQueries({ queryKey: [...queryKey] }),
    [queryClient, queryKey],
  );
  const context = useMemo<RowActionContext>(() => ({ invalidate }), [invalidate]);

  const prefs = useColumnPrefs(queryKey, columnPrefs === true);
  const shownColumns = useMemo(() => {
    const hidden = new Set(prefs.hidden);
    return columns.filter((column) => !hidden.has(column.key));
  }, [columns, prefs.hidden]);

  // Typing stays responsive with big lists: the rows follow the text at lower priority.
  const deferredSearch = useDeferredValue(searchText);
  const view = useVisibleRows({
    rows,
    searchText: deferredSearch,
    searchKeys,
    sort: sortable ? sort : null,
    columns,
    pageSize: pagination?.pageSize,
    page,
  });

  // With rows narrowed away, the page's own empty text (often "none yet — create one") would
  // mislead: the records exist, they just do not match.
  const narrowed =
    listArgument(active) !== undefined ||
    (searchKeys !== undefined && deferredSearch.trim() !== '');

  const selecting = selectionMode === 'multiple';
  const selected = useMemo(
    () => (selecting ? selectedRows(rows, selection) : []),
    [selecting, rows, selection],
  );
  const isSelected = useCallback((id: RowId) => isRowSelected(selection, id), [selection]);
  const onToggle = useCallback(
    (id: RowId) => setSelection((current) => toggleRow(current, id, rows)),
    [rows],
  );
  const onToggleAll = useCallback(
    () => setSelection((current) => toggleAll(rows, current)),
    [rows],
  );
  const onSort = useCallback((key: string) => setSort((current) => nextSort(current, key)), []);

  const onSearch = useCallback((text: string) => {
    setSearchText(text);
    setPage(1);
  }, []);
  const openCreate = useCallback(() => setCreateOpen(true), []);
  const onFilter = useCallback((key: string, value: string) => {
    setFilterValues((current) => ({ ...current, [key]: value }));
    setPage(1);
  }, []);

  return (
    <Stack gap="sm">
      <TableHeader
        title={title}
        headingId={headingId}
        onSearch={searchKeys ? onSearch : undefined}
        filters={filters ?? NO_FILTERS}
        filterValues={filterValues}
        onFilter={onFilter}
        toolbar={toolbar}
        columns={columnPrefs ? columns : undefined}
        hiddenColumns={prefs.hidden}
        onHiddenColumns={prefs.setHidden}
        createLabel={createForm ? (createForm.buttonLabel ?? texts('new')) : undefined}
        onCreate={openCreate}
        texts={texts}
      />
      {selecting && bulkActions && bulkActions.length > 0 && selected.length > 0 && (
        <BulkBar
          actions={bulkActions}
          selected={selected}
          onDone={() => {
            setSelection(EMPTY_SELECTION);
            void invalidate();
          }}
          onClear={() => setSelection(EMPTY_SELECTION)}
          texts={texts}
        />
      )}
      {query.isError ? (
        <LoadFailed
          message={loadFailedText ?? texts('loadFailed', { error: errorMessage(query.error) })}
          retryLabel={retryText ?? texts('retry')}
          onRetry={() => void query.refetch()}
        />
      ) : query.isPending ? (
        <Center py="xl">
          <Loader size="sm" />
        </Center>
      ) : (
        <RowsTable
          labelledBy={title ? headingId : undefined}
          rows={view.shown}
          columns={shownColumns}
          sortable={sortable}
          sort={sort}
          onSort={onSort}
          selectAll={selecting ? selectAllState(rows, selection) : undefined}
          onToggleAll={onToggleAll}
          isSelected={isSelected}
          onToggle={onToggle}
          rowActions={rowActions}
          context={context}
          emptyContent={narrowed ? texts('noMatches') : (emptyContent ?? texts('empty'))}
          texts={texts}
        />
      )}
      {view.pages > 1 && (
        <TablePaging pages={view.pages} page={view.page} onPage={setPage} texts={texts} />
      )}
      {createForm && createOpen && (
        <CreateDialog
          title={title}
          form={createForm}
          onClose={() => setCreateOpen(false)}
          onCreated={() => {
            setCreateOpen(false);
            void invalidate();
          }}
          texts={texts}
        />
      )}
    </Stack>
  );
}
