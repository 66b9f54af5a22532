import { memo, type ReactNode } from 'react';
import { Checkbox, Table } from '@mantine/core';
import { EditableCell } from './editable_cell';
import { cellText, fieldValue } from './row_fields';
import type { Texts } from './texts';
import type { ResourceColumn, ResourceRow, RowActionContext, RowId } from './types';

export interface TableRowProps<T extends ResourceRow> {
  row: T;
  columns: readonly ResourceColumn<T>[];
  /** undefined when the table has no selection column. */
  selected: boolean | undefined;
  onToggle: (id: RowId) => void;
  rowActions: ((row: T, context: RowActionContext) => ReactNode) | undefined;
  context: RowActionContext;
  texts: Texts;
}

function cellContent<T extends ResourceRow>(row: T, column: ResourceColumn<T>): ReactNode {
  return column.render ? column.render(row) : cellText(fieldValue(row, column.key));
}

function TableRowView<T extends ResourceRow>(props: TableRowProps<T>) {
  const { row, columns, selected, onToggle, rowActions, context, texts } = props;
  return (
    <Table.Tr>
      {selected !== undefined && (
        <Table.Td>
          <Checkbox
            aria-label={texts('selectRow', { id: row.id })}
            checked={selected}
            onChange={() => onToggle(row.id)}
          />
        </Table.Td>
      )}
      {columns.map((column) => {
        const content = cellContent(row, column);
        const editable = column.editable;
        return (
          <Table.Td key={column.key}>
            {editable && editable.isDisabled?.(row) !== true ? (
              <EditableCell
                row={row}
                columnKey={column.key}
                label={column.label}
                editable={editable}
                invalidate={context.invalidate}
              >
                {content}
              </EditableCell>
            ) : (
              content
            )}
          </Table.Td>
        );
      })}
      {rowActions && <Table.Td>{rowActions(row, context)}</Table.Td>}
    </Table.Tr>
  );
}

/** Rows re-render only when their own data, the columns or their selection change. */
export const TableRow = memo(TableRowView) as typeof TableRowView;
