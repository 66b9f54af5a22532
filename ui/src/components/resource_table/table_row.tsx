import { Fragment, memo, type ReactNode } from 'react';
import { EditableCell } from './editable_cell';
import { cellText, fieldValue } from './row_fields';
import { SelectBox } from './select_box';
import type { Texts } from './texts';
import type { ResourceColumn, ResourceRow, RowActionContext, RowId } from './types';

export interface TableRowProps<T extends ResourceRow> {
  /** The row's place among all rows of the table, the heading row being 1. */
  index: number;
  row: T;
  columns: readonly ResourceColumn<T>[];
  /** undefined when the table has no selection column. */
  selected: boolean | undefined;
  /** The row box's name with "{id}" standing for the row id, translated once per table. */
  selectLabel: string;
  editHint: string;
  onToggle: (id: RowId) => void;
  rowActions: ((row: T, context: RowActionContext) => ReactNode) | undefined;
  context: RowActionContext;
  texts: Texts;
}

export const ROW_ID_SLOT = '{id}';

function cellContent<T extends ResourceRow>(row: T, column: ResourceColumn<T>): ReactNode {
  return column.render ? column.render(row) : cellText(fieldValue(row, column.key));
}

function TableRowView<T extends ResourceRow>(props: TableRowProps<T>) {
  const {
    index,
    row,
    columns,
    selected,
    selectLabel,
    editHint,
    onToggle,
    rowActions,
    context,
    texts,
  } = props;
  return (
    <tr data-row="" aria-rowindex={index}>
      {selected !== undefined && (
        <td>
          <SelectBox
            label={selectLabel.replace(ROW_ID_SLOT, String(row.id))}
            checked={selected}
            onChange={() => onToggle(row.id)}
          />
        </td>
      )}
      {columns.map((column) => {
        const content = cellContent(row, column);
        const editable = column.editable;
        return (
          <td key={column.key}>
            {editable && editable.isDisabled?.(row) !== true ? (
              <EditableCell
                // Rows are reused for whatever record comes to their place; an open editor is not.
                key={row.id}
                row={row}
                columnKey={column.key}
                label={column.label}
                editable={editable}
                invalidate={context.invalidate}
                hint={editHint}
                texts={texts}
              >
                {content}
              </EditableCell>
            ) : (
              content
            )}
          </td>
        );
      })}
      {rowActions && (
        <td>
          <Fragment key={row.id}>{rowActions(row, context)}</Fragment>
        </td>
      )}
    </tr>
  );
}

/** Rows re-render only when their own data, the columns or their selection change. */
export const TableRow = memo(TableRowView) as typeof TableRowView;
