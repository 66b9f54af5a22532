import { Button, Checkbox, Popover, Stack, Text } from '@mantine/core';
import { IconColumns } from '@tabler/icons-react';
import { hiddenColumnsFor } from './column_prefs';
import type { Texts } from './texts';
import type { ResourceColumn, ResourceRow } from './types';

interface ColumnsMenuProps<T extends ResourceRow> {
  columns: readonly ResourceColumn<T>[];
  hidden: readonly string[];
  onChange: (hidden: string[]) => void;
  texts: Texts;
}

/** Lists every column with the shown ones ticked; it stays open while the user chooses. */
export function ColumnsMenu<T extends ResourceRow>(props: ColumnsMenuProps<T>) {
  const { columns, hidden, onChange, texts } = props;
  const hiddenSet = new Set(hidden);
  const shown = columns.filter((column) => !hiddenSet.has(column.key)).map((column) => column.key);
  const hiddenCount = columns.length - shown.length;
  const toggle = (key: string) => {
    const next = shown.includes(key) ? shown.filter((k) => k !== key) : [...shown, key];
    onChange(hiddenColumnsFor(columns, next));
  };
  return (
    <Popover position="bottom-end" shadow="md" withinPortal>
      <Popover.Target>
        <Button variant="default" leftSection={<IconColumns size={16} aria-hidden />}>
          {texts('columns')}
        </Button>
      </Popover.Target>
      <Popover.Dropdown aria-label={texts('columnSettings')}>
        <Stack gap="xs">
          <Text size="sm" fw={600}>
            {texts('columnSettings')}
          </Text>
          <Checkbox
            label={texts('all')}
            checked={hiddenCount === 0}
            indeterminate={hiddenCount > 0 && hiddenCount < columns.length}
            onChange={() => onChange([])}
          />
          {columns.map((column) => (
            <Checkbox
              key={column.key}
              label={column.label}
              checked={!hiddenSet.has(column.key)}
              onChange={() => toggle(column.key)}
            />
          ))}
        </Stack>
      </Popover.Dropdown>
    </Popover>
  );
}
