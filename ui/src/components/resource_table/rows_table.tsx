import type { ReactNode } from 'react';
import { IconArrowDown, IconArrowUp, IconSelector } from '@tabler/icons-react';
import classes from './resource_table.module.css';
import { SelectBox } from './select_box';
import type { SelectAllState } from './selection';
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

function SortIcon({ direction }: { direction: SortState['direction'] | undefined }) {
  if (direction === 'ascending') return <IconArrowUp size={14} aria-hidden />;
  if (direction === 'descending') return <IconArrowDown size={14} aria-hidden />;
  return <IconSelector size={14} aria-hidden />;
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
        <thead>
          <tr>
            {selectAll !== undefined && (
              <th className={classes.selectCell}>
                <SelectBox
                  label={texts('all')}
                  checked={selectAll === 'all'}
                  indeterminate={selectAll === 'some'}
                  onChange={onToggleAll}
                />
              </th>
            )}
            {columns.map((column) => {
              const canSort = sortable && column.sortable !== false;
              const direction = sort?.key === column.key ? sort.direction : undefined;
              return (
                <th key={column.key} style={{ width: column.width }} aria-sort={direction}>
                  {canSort ? (
                    <button
                      type="button"
                      className={classes.sortButton}
                      onClick={() => onSort(column.key)}
                    >
                      {column.label}
                      <SortIcon direction={direction} />
                    </button>
                  ) : (
                    column.label
                  )}
                </th>
              );
            })}
            {rowActions && <th>{texts('actions')}</th>}
          </tr>
        </thead>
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
