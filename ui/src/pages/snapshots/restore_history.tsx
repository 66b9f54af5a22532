import { Button, Skeleton, Table, Text } from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { LoadFailed } from '../../components/load_failed';
import { formatDateTime, UNAVAILABLE } from '../../i18n';
import { useAdsScope } from '../../scope';
import { fieldListText, historyResultText, isUnconfirmedRestore } from './snapshot_texts';
import {
  fetchRestoreHistory,
  SNAPSHOT_HISTORY_KEY,
  type RestoreHistoryEntry,
} from './snapshots_client';

export interface RestoreHistoryProps {
  accountId: string;
  campaignName: (id: string | null | undefined) => string;
  canReconcile: boolean;
  /** The entry being reconciled, if any. */
  reconciling: string | null;
  onReconcile: (entry: RestoreHistoryEntry) => void;
}

/** The account's snapshot restores; read only while this view is open. */
export function RestoreHistory({
  accountId,
  campaignName,
  canReconcile,
  reconciling,
  onReconcile,
}: RestoreHistoryProps) {
  const { t, i18n } = useTranslation('snapshot');
  const { scope, scopedQueryKey } = useAdsScope();
  const history = useQuery({
    queryKey: scopedQueryKey(SNAPSHOT_HISTORY_KEY),
    queryFn: () => fetchRestoreHistory(accountId),
  });
  if (history.isPending) return <Skeleton h={120} />;
  if (history.isError) {
    return (
      <LoadFailed
        message={t('could_not_load_restore_history')}
        retryLabel={t('retry')}
        onRetry={() => void history.refetch()}
      />
    );
  }
  if (history.data.length === 0) {
    return (
      <Text size="sm" c="dimmed">
        {t('no_restore_history')}
      </Text>
    );
  }
  return (
    <Table striped aria-label={t('snapshot_restore_history')}>
      <Table.Thead>
        <Table.Tr>
          <Table.Th>{t('time')}</Table.Th>
          <Table.Th>{t('campaign')}</Table.Th>
          <Table.Th>{t('snapshot')}</Table.Th>
          <Table.Th>{t('result')}</Table.Th>
          <Table.Th>{t('platform_confirmed_fields')}</Table.Th>
          <Table.Th>{t('local_only_fields')}</Table.Th>
          <Table.Th>{t('performed_by_282')}</Table.Th>
          <Table.Th>{t('actions')}</Table.Th>
        </Table.Tr>
      </Table.Thead>
      <Table.Tbody>
        {history.data.map((entry) => {
          const after = entry.afterData;
          return (
            <Table.Tr key={entry.id}>
              <Table.Td>
                {formatDateTime(entry.performedAt, {
                  timeZone: scope.timezone,
                  language: i18n.language,
                })}
              </Table.Td>
              <Table.Td>{campaignName(entry.entityId)}</Table.Td>
              <Table.Td>{after?.snapshotId || UNAVAILABLE}</Table.Td>
              <Table.Td>{historyResultText(after?.status, t)}</Table.Td>
              <Table.Td>{fieldListText(after?.pushedFields, t)}</Table.Td>
              <Table.Td>{fieldListText(after?.localOnlyFields, t)}</Table.Td>
              <Table.Td>{entry.performedBy || t('not_recorded')}</Table.Td>
              <Table.Td>
                {canReconcile && isUnconfirmedRestore(after?.status) && after?.snapshotId && (
                  <Button
                    size="xs"
                    variant="light"
                    loading={reconciling === entry.id}
                    disabled={reconciling !== null}
                    onClick={() => onReconcile(entry)}
                  >
                    {t('read_only_platform_reconciliation')}
                  </Button>
                )}
              </Table.Td>
            </Table.Tr>
          );
        })}
      </Table.Tbody>
    </Table>
  );
}
