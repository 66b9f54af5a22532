import { Table, UnstyledButton } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import type { DaypartSlot } from '../../api';
import { ACTION_KEYS, HOURS, slotAt, WEEK_ROWS, WEEKDAY_KEYS } from './slots';

const CELL_COLOURS = {
  pause: 'var(--mantine-color-red-1)',
  action: 'var(--mantine-color-blue-1)',
  none: 'transparent',
} as const;

export interface WeekGridProps {
  slots: readonly DaypartSlot[];
  /** Null when cells cannot be edited (no permission, or an unconfirmed execution). */
  onCell: ((day: number, hour: number, slot: DaypartSlot | null) => void) | null;
}

/** The week as weekday rows of 24 hours; each cell shows the first slot that covers it. */
export function WeekGrid({ slots, onCell }: WeekGridProps) {
  const { t } = useTranslation('ui');
  const cellText = (slot: DaypartSlot | null) => {
    if (!slot) return '';
    if (slot.action === 'pause') return t('off');
    if (slot.action === 'resume') return t('on');
    return slot.amount === null || slot.amount === undefined ? '' : String(slot.amount);
  };
  return (
    <Table withTableBorder withColumnBorders horizontalSpacing={2} verticalSpacing={2} fz="xs">
      <Table.Thead>
        <Table.Tr>
          <Table.Th />
          {HOURS.map((hour) => (
            <Table.Th key={hour} ta="center">
              {hour}
            </Table.Th>
          ))}
        </Table.Tr>
      </Table.Thead>
      <Table.Tbody>
        {WEEK_ROWS.map((day) => {
          const weekday = t(WEEKDAY_KEYS[day]);
          return (
            <Table.Tr key={day}>
              <Table.Th scope="row">{weekday}</Table.Th>
              {HOURS.map((hour) => {
                const slot = slotAt(slots, day, hour);
                const action = slot ? t(ACTION_KEYS[slot.action]) : t('no_action');
                const kind = !slot ? 'none' : slot.action === 'pause' ? 'pause' : 'action';
                return (
                  <Table.Td key={hour} p={0} bg={CELL_COLOURS[kind]}>
                    <UnstyledButton
                      w="100%"
                      mih={24}
                      ta="center"
                      fz="xs"
                      title={`${weekday} ${hour}:00 ${action}`}
                      aria-label={`${weekday} ${hour}${t('h')}${action}`}
                      disabled={onCell === null}
                      onClick={() => onCell?.(day, hour, slot)}
                    >
                      {cellText(slot)}
                    </UnstyledButton>
                  </Table.Td>
                );
              })}
            </Table.Tr>
          );
        })}
      </Table.Tbody>
    </Table>
  );
}
