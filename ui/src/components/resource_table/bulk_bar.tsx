import { useState } from 'react';
import { Button, Group, Paper, Text } from '@mantine/core';
import { notifications } from '@mantine/notifications';
import { errorMessage } from './error_message';
import type { Texts } from './texts';
import type { BulkAction, ResourceRow } from './types';

interface BulkBarProps<T extends ResourceRow> {
  actions: readonly BulkAction<T>[];
  selected: readonly T[];
  onDone: () => void;
  onClear: () => void;
  texts: Texts;
}

/** Shown while rows are selected: the count, one button per bulk action, and clearing. */
export function BulkBar<T extends ResourceRow>(props: BulkBarProps<T>) {
  const { actions, selected, onDone, onClear, texts } = props;
  const [running, setRunning] = useState<string | null>(null);

  const run = async (action: BulkAction<T>) => {
    if (running !== null) return;
    setRunning(action.key);
    try {
      await action.onAction([...selected]);
      onDone();
    } catch (error) {
      // The selection stays so the user can try again.
      notifications.show({
        color: 'red',
        message: texts('actionFailed', { error: errorMessage(error) }),
      });
    } finally {
      setRunning(null);
    }
  };

  return (
    <Paper
      withBorder
      p="xs"
      role="region"
      aria-label={texts('selected', { count: selected.length })}
    >
      <Group gap="sm">
        <Text size="sm" fw={600}>
          {texts('selected', { count: selected.length })}
        </Text>
        {actions.map((action) => (
          <Button
            key={action.key}
            size="xs"
            color={action.color}
            leftSection={action.icon}
            loading={running === action.key}
            disabled={running !== null && running !== action.key}
            onClick={() => void run(action)}
          >
            {action.label}
          </Button>
        ))}
        <Button size="xs" variant="subtle" onClick={onClear} disabled={running !== null}>
          {texts('clearSelection')}
        </Button>
      </Group>
    </Paper>
  );
}
