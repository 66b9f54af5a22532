import type { ReactNode } from 'react';
import classes from './resource_table.module.css';
import type { SelectAllState } from './selection';
import { TableHead } from './table_head';
import { ROW_ID_SLOT, TableRow } from './table_row';
import type { Texts } from './texts';
import type { ResourceColumn, ResourceRow, RowActionContext, RowId, SortState } from './types';

export interface RowsTableProps<T extends ResourceRow> {
  labelledBy: string;
  rows: readonly T[];
  columns: readonly ResourceColumn<T>[];
  sortable: boolean;
  sort: SortState | null;
  onSort: (key: string) => void;
  /** undefined without a selection column. */
  selectAll: SelectAllState | undefined;
  onToggleAll: () => void;
  isSelected: (id: RowId) => boolean;
  onToggle: (id: RowId) => void;
  rowActions: ((row: T, context: RowActionContext) => ReactNode) | undefined;
  context: RowActionContext;
  emptyContent: ReactNode;
  texts: Texts;
}

export function RowsTable<T extends ResourceRow>(props: RowsTableProps<T>) {
  const { labelledBy, rows, columns, sortable, sort, onSort, selectAll, onToggleAll } = props;
  const { isSelected, onToggle, rowActions, context, emptyContent, texts } = props;
  const width = columns.length + (selectAll !== undefined ? 1 : 0) + (rowActions ? 1 : 0);
  const selectLabel = texts('selectRow', { id: ROW_ID_SLOT });
  const editHint = texts('clickEdit');
  return (
    <div className={classes.scroll}>
      <table className={classes.table} aria-labelledby={labelledBy}>
        <TableHead
          columns={columns}
          sortable={sortable}
          sort={sort}
          onSort={onSort}
          selectAll={selectAll}
          onToggleAll={onToggleAll}
          withActions={rowActions !== undefined}
          texts={texts}
        />
        <tbody>
          {rows.length === 0 ? (
            <tr>
              <td colSpan={width} className={classes.empty}>
                {emptyContent}
              </td>
            </tr>
          ) : (
            rows.map((row) => (
              <TableRow
                key={row.id}
                row={row}
                columns={columns}
                selected={selectAll !== undefined ? isSelected(row.id) : undefined}
                selectLabel={selectLabel}
                editHint={editHint}
                onToggle={onToggle}
                rowActions={rowActions}
                context={context}
                texts={texts}
              />
            ))
          )}
        </tbody>
      </table>
    </div>
  );
}
