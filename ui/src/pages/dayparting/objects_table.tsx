import { Button, Table, Text } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import type { DaypartPlan } from '../../api';

export interface ObjectsTableProps {
  plans: readonly DaypartPlan[];
  campaignName: (id: DaypartPlan['campaignId']) => string;
  onView: (plan: DaypartPlan) => void;
}

/** One row per plan: what it controls, in which time zone, and how its last run ended. */
export function ObjectsTable({ plans, campaignName, onView }: ObjectsTableProps) {
  const { t } = useTranslation('ui');
  if (plans.length === 0) {
    return (
      <Text size="sm" c="dimmed">
        {t('no_plans')}
      </Text>
    );
  }
  return (
    <Table aria-label={t('controlled_objects')}>
      <Table.Thead>
        <Table.Tr>
          {['plan', 'campaign', 'marketplace_time_zone', 'status', 'latest_result', 'actions'].map(
            (key) => (
              <Table.Th key={key}>{t(key)}</Table.Th>
            ),
          )}
        </Table.Tr>
      </Table.Thead>
      <Table.Tbody>
        {plans.map((plan) => (
          <Table.Tr key={String(plan.id)}>
            <Table.Td>{plan.planName || String(plan.id)}</Table.Td>
            <Table.Td>{campaignName(plan.campaignId)}</Table.Td>
            <Table.Td>{plan.schedule?.timezone || t('not_recorded')}</Table.Td>
            <Table.Td>{plan.isActive ? t('enable') : t('disabled')}</Table.Td>
            <Table.Td>{plan.schedule?.lastExecution?.message || t('not_executed_yet')}</Table.Td>
            <Table.Td>
              <Button size="xs" variant="light" onClick={() => onView(plan)}>
                {t('view_time_slots')}
              </Button>
            </Table.Td>
          </Table.Tr>
        ))}
      </Table.Tbody>
    </Table>
  );
}
