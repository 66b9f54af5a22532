import { Button, Table, Text } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import type { DaypartSlot } from '../../api';
import { formatBudget } from '../../i18n';
import { ACTION_KEYS, WEEKDAY_KEYS } from './slots';

const NONE = '—';

export interface SlotTableProps {
  slots: readonly DaypartSlot[];
  currency: string | null;
  timeZone: string;
  /** Present in the editor: removes the slot at that index. */
  onRemove?: (index: number) => void;
  disabled?: boolean;
}

/** A plan's slots, read-only or with a remove button per slot. */
export function SlotTable({ slots, currency, timeZone, onRemove, disabled }: SlotTableProps) {
  const { t } = useTranslation('ui');
  if (slots.length === 0) {
    return (
      <Text size="sm" c="dimmed">
        {t('no_time_slots_configured')}
      </Text>
    );
  }
  return (
    <Table aria-label={t('dayparting_time_slots')}>
      <Table.Thead>
        <Table.Tr>
          {['time_slot', 'action_142', 'value', 'time_zone', 'actions'].map((key) => (
            <Table.Th key={key}>{t(key)}</Table.Th>
          ))}
        </Table.Tr>
      </Table.Thead>
      <Table.Tbody>
        {slots.map((slot, index) => (
          <Table.Tr key={`${slot.day}-${slot.start}-${index}`}>
            <Table.Td>{`${t(WEEKDAY_KEYS[slot.day] ?? '')} ${slot.start}:00–${slot.end}:00`}</Table.Td>
            <Table.Td>{t(ACTION_KEYS[slot.action])}</Table.Td>
            <Table.Td>
              {slot.action === 'budget' ? formatBudget(slot.amount, currency) : NONE}
            </Table.Td>
            <Table.Td>{timeZone}</Table.Td>
            <Table.Td>
              {onRemove ? (
                <Button
                  size="xs"
                  variant="subtle"
                  color="red"
                  disabled={disabled}
                  onClick={() => onRemove(index)}
                >
                  {t('remove')}
                </Button>
              ) : (
                NONE
              )}
            </Table.Td>
          </Table.Tr>
        ))}
      </Table.Tbody>
    </Table>
  );
}
