import { memo } from 'react';
import { IconArrowDown, IconArrowUp, IconSelector } from '@tabler/icons-react';
import classes from './resource_table.module.css';
import { SelectBox } from './select_box';
import type { SelectAllState } from './selection';
import type { Texts } from './texts';
import type { ResourceColumn, ResourceRow, SortState } from './types';

interface TableHeadProps<T extends ResourceRow> {
  columns: readonly ResourceColumn<T>[];
  sortable: boolean;
  sort: SortState | null;
  onSort: (key: string) => void;
  /** undefined without a selection column. */
  selectAll: SelectAllState | undefined;
  onToggleAll: () => void;
  withActions: boolean;
  texts: Texts;
}

function SortIcon({ direction }: { direction: SortState['direction'] | undefined }) {
  if (direction === 'ascending') return <IconArrowUp size={14} aria-hidden />;
  if (direction === 'descending') return <IconArrowDown size={14} aria-hidden />;
  return <IconSelector size={14} aria-hidden />;
}

/** Column headings with the sort buttons and the select-all box; unchanged by turning pages. */
function TableHeadView<T extends ResourceRow>(props: TableHeadProps<T>) {
  const { columns, sortable, sort, onSort, selectAll, onToggleAll, withActions, texts } = props;
  return (
    <thead>
      <tr aria-rowindex={1}>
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
        {withActions && <th>{texts('actions')}</th>}
      </tr>
    </thead>
  );
}

export const TableHead = memo(TableHeadView) as typeof TableHeadView;
