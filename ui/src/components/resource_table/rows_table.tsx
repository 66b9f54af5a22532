import { memo, type ReactNode } from 'react';
import classes from './resource_table.module.css';
import type { SelectAllState } from './selection';
import { TableHead } from './table_head';
import { useRowWindow } from './use_row_window';
import { HEAD_ROWS, useTabReach } from './use_tab_reach';
import { ROW_ID_SLOT, TableRow } from './table_row';
import type { Texts } from './texts';
import type { ResourceColumn, ResourceRow, RowActionContext, RowId, SortState } from './types';

export interface RowsTableProps<T extends ResourceRow> {
  /** undefined when the table has no title to be named by. */
  labelledBy: string | undefined;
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

/** Stands for the rows of the page that are far from the viewport and not drawn. */
function Spacer({ height, width }: { height: number; width: number }) {
  return (
    <tr aria-hidden className={classes.spacer}>
      <td colSpan={width} style={{ height }} />
    </tr>
  );
}

function RowsTableView<T extends ResourceRow>(props: RowsTableProps<T>) {
  const { labelledBy, rows, columns, sortable, sort, onSort, selectAll, onToggleAll } = props;
  const { isSelected, onToggle, rowActions, context, emptyContent, texts } = props;
  const width = columns.length + (selectAll !== undefined ? 1 : 0) + (rowActions ? 1 : 0);
  const selectLabel = texts('selectRow', { id: ROW_ID_SLOT });
  const editHint = texts('clickEdit');
  const { bodyRef, window: shown, reach } = useRowWindow(rows.length);
  const onBodyKeyDown = useTabReach(bodyRef, shown, rows.length, reach);
  return (
    <div className={classes.scroll}>
      <table
        className={classes.table}
        aria-labelledby={labelledBy}
        // Most rows are not drawn: the count tells assistive technology how many there are.
        aria-rowcount={rows.length + HEAD_ROWS}
      >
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
        <tbody ref={bodyRef} onKeyDown={onBodyKeyDown}>
          {rows.length === 0 ? (
            <tr>
              <td colSpan={width} className={classes.empty}>
                {emptyContent}
              </td>
            </tr>
          ) : (
            <>
              {shown.before > 0 && <Spacer height={shown.before} width={width} />}
              {rows.slice(shown.start, shown.end).map((row, offset) => (
                <TableRow
                  // Keyed by place: turning a page or sorting updates the drawn rows in place
                  // rather than replacing every element.
                  key={shown.start + offset}
                  index={shown.start + offset + HEAD_ROWS + 1}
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
              ))}
              {shown.after > 0 && <Spacer height={shown.after} width={width} />}
            </>
          )}
        </tbody>
      </table>
    </div>
  );
}

/** Skipped while only the search text changes: the rows follow it in a later, deferred render. */
export const RowsTable = memo(RowsTableView) as typeof RowsTableView;
