import { Button, Group, Skeleton, Table, Text } from '@mantine/core';
import type { UseQueryResult } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { LoadFailed } from '../../components/load_failed';
import type { AlertRule } from './alerts_client';
import { METRIC_KEYS, OPERATOR_KEYS } from './rule_form';

export interface RuleListProps {
  rules: UseQueryResult<AlertRule[]>;
  canManage: boolean;
  onEdit: (rule: AlertRule) => void;
  onDelete: (rule: AlertRule) => void;
}

/** The account's alert rules with their conditions, window, channel and status. */
export function RuleList({ rules, canManage, onEdit, onDelete }: RuleListProps) {
  const { t } = useTranslation('ui');
  const known = (keys: Record<string, string>, value: string) =>
    keys[value] ? t(keys[value]) : value;
  if (rules.isPending) return <Skeleton h={120} />;
  if (rules.isError) {
    return (
      <LoadFailed
        message={t('could_not_load_alert_configuration')}
        retryLabel={t('retry')}
        onRetry={() => void rules.refetch()}
      />
    );
  }
  if (rules.data.length === 0) {
    return (
      <Text size="sm" c="dimmed">
        {t('no_alert_configuration_for_this_account')}
      </Text>
    );
  }
  return (
    <Table striped aria-label={t('alert_configuration')}>
      <Table.Thead>
        <Table.Tr>
          <Table.Th>{t('rules')}</Table.Th>
          <Table.Th>{t('conditions')}</Table.Th>
          <Table.Th>{t('lookback_window')}</Table.Th>
          <Table.Th>{t('notifications')}</Table.Th>
          <Table.Th>{t('status')}</Table.Th>
          <Table.Th>{t('actions')}</Table.Th>
        </Table.Tr>
      </Table.Thead>
      <Table.Tbody>
        {rules.data.map((rule) => (
          <Table.Tr key={rule.id}>
            <Table.Td>{rule.ruleName}</Table.Td>
            <Table.Td>
              {[
                known(METRIC_KEYS, rule.metric),
                known(OPERATOR_KEYS, rule.operator),
                rule.threshold,
              ].join(' ')}
            </Table.Td>
            <Table.Td>{`${rule.windowHours / 24}${t('days')}`}</Table.Td>
            <Table.Td>
              {rule.channel === 'in_app' ? t('in_app_notification') : (rule.channel ?? '')}
            </Table.Td>
            <Table.Td>{rule.enabled ? t('enable') : t('disabled')}</Table.Td>
            <Table.Td>
              {canManage ? (
                <Group gap={4} wrap="nowrap">
                  <Button size="xs" variant="subtle" onClick={() => onEdit(rule)}>
                    {t('edit')}
                  </Button>
                  <Button size="xs" variant="subtle" color="red" onClick={() => onDelete(rule)}>
                    {t('delete')}
                  </Button>
                </Group>
              ) : null}
            </Table.Td>
          </Table.Tr>
        ))}
      </Table.Tbody>
    </Table>
  );
}
