import { Button, Skeleton, Table, Text } from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { LoadFailed } from '../../components/load_failed';
import { formatDateTime, UNAVAILABLE } from '../../i18n';
import { useAdsScope } from '../../scope';
import { fetchSnapshots, SNAPSHOTS_KEY, type Snapshot } from './snapshots_client';

export interface SnapshotListProps {
  accountId: string;
  campaignName: (id: string | null | undefined) => string;
  onCompare: (snapshot: Snapshot) => void;
}

const isCampaignSnapshot = (snapshot: Snapshot) =>
  snapshot.snapshotKind === 'campaign' && !!snapshot.relatedCampaignId;

/** The account's configuration snapshots. */
export function SnapshotList({ accountId, campaignName, onCompare }: SnapshotListProps) {
  const { t, i18n } = useTranslation('snapshot');
  const { scope, scopedQueryKey } = useAdsScope();
  const snapshots = useQuery({
    queryKey: scopedQueryKey(SNAPSHOTS_KEY),
    queryFn: () => fetchSnapshots(accountId),
  });
  if (snapshots.isPending) return <Skeleton h={120} />;
  if (snapshots.isError) {
    return (
      <LoadFailed
        message={t('could_not_load_snapshots')}
        retryLabel={t('retry')}
        onRetry={() => void snapshots.refetch()}
      />
    );
  }
  if (snapshots.data.length === 0) {
    return (
      <Text size="sm" c="dimmed">
        {t('no_snapshots_for_this_account')}
      </Text>
    );
  }
  return (
    <Table striped aria-label={t('configuration_snapshots')}>
      <Table.Thead>
        <Table.Tr>
          <Table.Th>{t('snapshot')}</Table.Th>
          <Table.Th>{t('scopeLabel')}</Table.Th>
          <Table.Th>{t('objectCount')}</Table.Th>
          <Table.Th>{t('configuration_time')}</Table.Th>
          <Table.Th>{t('created_by')}</Table.Th>
          <Table.Th>{t('notes_274')}</Table.Th>
          <Table.Th>{t('actions')}</Table.Th>
        </Table.Tr>
      </Table.Thead>
      <Table.Tbody>
        {snapshots.data.map((snapshot) => {
          const synced = snapshot.snapshotData?.sourceUpdatedAt;
          return (
            <Table.Tr key={snapshot.id}>
              <Table.Td>{snapshot.snapshotName}</Table.Td>
              <Table.Td>
                {`${t(isCampaignSnapshot(snapshot) ? 'campaignScope' : 'unknownScope')} · ${campaignName(
                  snapshot.relatedCampaignId,
                )}`}
              </Table.Td>
              <Table.Td>{isCampaignSnapshot(snapshot) ? 1 : UNAVAILABLE}</Table.Td>
              <Table.Td>
                {synced
                  ? formatDateTime(synced, { timeZone: scope.timezone, language: i18n.language })
                  : t('not_recorded_in_legacy_snapshot')}
              </Table.Td>
              <Table.Td>{snapshot.createdBy || t('not_recorded')}</Table.Td>
              <Table.Td>{snapshot.notes || UNAVAILABLE}</Table.Td>
              <Table.Td>
                <Button size="xs" variant="light" onClick={() => onCompare(snapshot)}>
                  {t('compare_and_restore')}
                </Button>
              </Table.Td>
            </Table.Tr>
          );
        })}
      </Table.Tbody>
    </Table>
  );
}
