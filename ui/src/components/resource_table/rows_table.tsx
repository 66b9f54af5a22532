import type { ReactNode } from 'react';
import { Checkbox, Table, UnstyledButton } from '@mantine/core';
import { IconArrowDown, IconArrowUp, IconSelector } from '@tabler/icons-react';
import type { SelectAllState } from './selection';
import { TableRow } from './table_row';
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
  return (
    <Table.ScrollContainer minWidth={width * 90}>
      <Table aria-labelledby={labelledBy} highlightOnHover verticalSpacing="xs">
        <Table.Thead>
          <Table.Tr>
            {selectAll !== undefined && (
              <Table.Th w={40}>
                <Checkbox
                  aria-label={texts('all')}
                  checked={selectAll === 'all'}
                  indeterminate={selectAll === 'some'}
                  onChange={onToggleAll}
                />
              </Table.Th>
            )}
            {columns.map((column) => {
              const canSort = sortable && column.sortable !== false;
              const direction = sort?.key === column.key ? sort.direction : undefined;
              return (
                <Table.Th key={column.key} w={column.width} aria-sort={direction}>
                  {canSort ? (
                    <UnstyledButton
                      onClick={() => onSort(column.key)}
                      style={{
                        display: 'inline-flex',
                        alignItems: 'center',
                        gap: 4,
                        fontWeight: 'inherit',
                      }}
                    >
                      {column.label}
                      <SortIcon direction={direction} />
                    </UnstyledButton>
                  ) : (
                    column.label
                  )}
                </Table.Th>
              );
            })}
            {rowActions && <Table.Th>{texts('actions')}</Table.Th>}
          </Table.Tr>
        </Table.Thead>
        <Table.Tbody>
          {rows.length === 0 ? (
            <Table.Tr>
              <Table.Td colSpan={width} ta="center" c="dimmed">
                {emptyContent}
              </Table.Td>
            </Table.Tr>
          ) : (
            rows.map((row) => (
              <TableRow
                key={row.id}
                row={row}
                columns={columns}
                selected={selectAll !== undefined ? isSelected(row.id) : undefined}
                onToggle={onToggle}
                rowActions={rowActions}
                context={context}
                texts={texts}
              />
            ))
          )}
        </Table.Tbody>
      </Table>
    </Table.ScrollContainer>
  );
}
