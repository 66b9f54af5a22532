import type { ReactNode } from 'react';
import { Button, Group, Select, TextInput, Title } from '@mantine/core';
import { IconPlus, IconSearch } from '@tabler/icons-react';
import { choiceOptions } from './choice_options';
import type { Texts } from './texts';
import type { ResourceFilter } from './types';

// Choice libraries treat the empty value as "nothing chosen"; "all" needs a value of its own.
const ALL_VALUE = '\u0000all';

interface TableHeaderProps {
  title: string;
  headingId: string;
  search: { text: string; onChange: (text: string) => void } | undefined;
  filters: readonly ResourceFilter[];
  filterValues: Readonly<Record<string, string>>;
  onFilter: (key: string, value: string) => void;
  toolbar: (() => ReactNode) | undefined;
  columnsMenu: ReactNode;
  create: { label: string; onOpen: () => void } | undefined;
  texts: Texts;
}

export function TableHeader(props: TableHeaderProps) {
  const { title, headingId, search, filters, filterValues, onFilter, toolbar } = props;
  const { columnsMenu, create, texts } = props;
  return (
    <Group justify="space-between" align="center" gap="sm" wrap="wrap">
      <Title order={4} id={headingId}>
        {title}
      </Title>
      <Group gap="sm" wrap="wrap">
        {search && (
          <TextInput
            aria-label={texts('search')}
            placeholder={texts('search')}
            leftSection={<IconSearch size={16} aria-hidden />}
            value={search.text}
            onChange={(event) => search.onChange(event.currentTarget.value)}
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
        {columnsMenu}
        {create && (
          <Button leftSection={<IconPlus size={16} aria-hidden />} onClick={create.onOpen}>
            {create.label}
          </Button>
        )}
      </Group>
    </Group>
  );
}
