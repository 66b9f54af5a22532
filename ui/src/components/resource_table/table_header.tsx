import { memo, type ReactNode } from 'react';
import { Button, Group, Select, TextInput, Title } from '@mantine/core';
import { IconPlus, IconSearch } from '@tabler/icons-react';
import { choiceOptions } from './choice_options';
import { ColumnsMenu } from './columns_menu';
import type { Texts } from './texts';
import type { ResourceColumn, ResourceFilter, ResourceRow } from './types';

// Choice libraries treat the empty value as "nothing chosen"; "all" needs a value of its own.
const ALL_VALUE = '\u0000all';

// Plain values and stable callbacks only, so turning a page or sorting skips the header.
interface TableHeaderProps<T extends ResourceRow> {
  title: string;
  headingId: string;
  /** undefined when the table has no search box. */
  onSearch: ((text: string) => void) | undefined;
  filters: readonly ResourceFilter[];
  filterValues: Readonly<Record<string, string>>;
  onFilter: (key: string, value: string) => void;
  toolbar: (() => ReactNode) | undefined;
  /** undefined when the columns cannot be hidden. */
  columns: readonly ResourceColumn<T>[] | undefined;
  hiddenColumns: readonly string[];
  onHiddenColumns: (hidden: string[]) => void;
  /** undefined without a create form. */
  createLabel: string | undefined;
  onCreate: () => void;
  texts: Texts;
}

function TableHeaderView<T extends ResourceRow>(props: TableHeaderProps<T>) {
  const { title, headingId, onSearch, filters, filterValues, onFilter } = props;
  const { toolbar, columns, hiddenColumns, onHiddenColumns, createLabel, onCreate, texts } = props;
  return (
    <Group justify={title ? 'space-between' : 'flex-end'} align="center" gap="sm" wrap="wrap">
      {/* Tables placed under a heading of their page have no title: no empty heading then. */}
      {title && (
        <Title order={4} id={headingId}>
          {title}
        </Title>
      )}
      <Group gap="sm" wrap="wrap">
        {onSearch && (
          // The box holds its own text and only reports it: a keystroke then renders neither this
          // header (its filters, menus and toolbar) nor the rows, which follow the text later.
          <TextInput
            aria-label={texts('search')}
            placeholder={texts('search')}
            leftSection={<IconSearch size={16} aria-hidden />}
            onChange={(event) => onSearch(event.currentTarget.value)}
          />
        )}
        {filters.map((filter) => (
          <Select
            key={filter.key}
            aria-label={filter.label}
            placeholder={filter.label}
            data={[{ value: ALL_VALUE, label: texts('all') }, ...choiceOptions(filter.options)]}
            value={filterValues[filter.key] || null}
            onChange={(value) => onFilter(filter.key, !value || value === ALL_VALUE ? '' : value)}
            allowDeselect={false}
            w={160}
          />
        ))}
        {toolbar?.()}
        {columns && (
          <ColumnsMenu
            columns={columns}
            hidden={hiddenColumns}
            onChange={onHiddenColumns}
            texts={texts}
          />
        )}
        {createLabel !== undefined && (
          <Button leftSection={<IconPlus size={16} aria-hidden />} onClick={onCreate}>
            {createLabel}
          </Button>
        )}
      </Group>
    </Group>
  );
}

export const TableHeader = memo(TableHeaderView) as typeof TableHeaderView;
