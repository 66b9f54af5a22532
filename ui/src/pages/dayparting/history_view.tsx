import { Table, Text } from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { DAYPARTING_HISTORY_KEY, fetchPlanHistory, type DaypartPlan } from '../../api';
import { LoadFailed } from '../../components/load_failed';
import { formatDateTime } from '../../i18n';
import { useAdsScope, viewerZone } from '../../scope';

const NONE = '—';

export interface HistoryViewProps {
  campaignName: (id: DaypartPlan['campaignId']) => string;
}

/** What the plans did; read only while this view is open. */
export function HistoryView({ campaignName }: HistoryViewProps) {
  const { t, i18n } = useTranslation('ui');
  const { scope, scopedQueryKey } = useAdsScope();
  const history = useQuery({
    queryKey: scopedQueryKey(DAYPARTING_HISTORY_KEY),
    queryFn: () => fetchPlanHistory(scope.adAccountId),
    retry: false,
  });
  if (history.isError) {
    return (
      <LoadFailed
        message={t('could_not_load_execution_history')}
        retryLabel={t('retry')}
        onRetry={() => void history.refetch()}
      />
    );
  }
  if (history.isPending) return null;
  if (history.data.length === 0) {
    return (
      <Text size="sm" c="dimmed">
        {t('no_execution_history')}
      </Text>
    );
  }
  return (
    <Table aria-label={t('dayparting_execution_history')}>
      <Table.Thead>
        <Table.Tr>
          {['time', 'object', 'action_142', 'result', 'notes'].map((key) => (
            <Table.Th key={key}>{t(key)}</Table.Th>
          ))}
        </Table.Tr>
      </Table.Thead>
      <Table.Tbody>
        {history.data.map((entry) => (
          <Table.Tr key={String(entry.id)}>
            <Table.Td>
              {formatDateTime(entry.performedAt, {
                timeZone: viewerZone(),
                language: i18n.language,
              })}
            </Table.Td>
            <Table.Td>{campaignName(entry.entityId)}</Table.Td>
            <Table.Td>{entry.action ?? NONE}</Table.Td>
            <Table.Td>{entry.afterData?.result || t('not_recorded_in_legacy_entry')}</Table.Td>
            <Table.Td>{entry.afterData?.message || NONE}</Table.Td>
          </Table.Tr>
        ))}
      </Table.Tbody>
    </Table>
  );
}
