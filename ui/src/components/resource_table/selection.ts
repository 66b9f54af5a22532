import type { ResourceRow, RowId } from './types';

/** Selected ids, or every loaded row, including those hidden by the search or on other pages. */
export type Selection = ReadonlySet<RowId> | 'all';

export const EMPTY_SELECTION: Selection = new Set<RowId>();

export function isRowSelected(selection: Selection, id: RowId): boolean {
  return selection === 'all' || selection.has(id);
}

/** The loaded rows the selection covers, in loaded order. */
export function selectedRows<T extends ResourceRow>(rows: readonly T[], selection: Selection): T[] {
  if (selection === 'all') return [...rows];
  if (selection.size === 0) return [];
  return rows.filter((row) => selection.has(row.id));
}

/** Unticking one row out of "all" leaves every other loaded row selected. */
export function toggleRow(
  selection: Selection,
  id: RowId,
  rows: readonly ResourceRow[],
): Selection {
  const next = new Set(selection === 'all' ? rows.map((row) => row.id) : selection);
  if (next.has(id)) next.delete(id);
  else next.add(id);
  return next;
}

export type SelectAllState = 'none' | 'some' | 'all';

export function selectAllState(rows: readonly ResourceRow[], selection: Selection): SelectAllState {
  const count = selectedRows(rows, selection).length;
  if (count === 0) return 'none';
  return count === rows.length ? 'all' : 'some';
}

/** The header box selects every loaded row, or clears when all already are. */
export function toggleAll(rows: readonly ResourceRow[], selection: Selection): Selection {
  return selectAllState(rows, selection) === 'all' ? EMPTY_SELECTION : 'all';
}
