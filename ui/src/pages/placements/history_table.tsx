import { Button, Skeleton, Stack, Table, Text } from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { formatDateTime, UNAVAILABLE } from '../../i18n';
import { useAdsScope } from '../../scope';
import { settingsText } from './placement_rules';
import { fetchPlacementHistory } from './placements_client';

/** The campaign's adjustment history, read only while this view is open. */
export function HistoryTable({ campaignId }: { campaignId: string }) {
  const { t, i18n } = useTranslation('placement');
  const { scope, scopedQueryKey } = useAdsScope();
  const history = useQuery({
    queryKey: scopedQueryKey(['placement-history', campaignId]),
    queryFn: () => fetchPlacementHistory(campaignId),
    retry: false,
  });
  const label = (key: string) => t(`workbench.${key}`, key);
  if (history.isPending) return <Skeleton h={120} />;
  if (history.isError) {
    return (
      <Stack gap="xs" align="flex-start">
        <Text size="sm" c="red">
          {t('workbench.loadFailed')}
        </Text>
        <Button size="xs" variant="light" onClick={() => void history.refetch()}>
          {t('workbench.retry')}
        </Button>
      </Stack>
    );
  }
  if (history.data.length === 0) {
    return (
      <Text size="sm" c="dimmed">
        {t('workbench.noHistory')}
      </Text>
    );
  }
  return (
    <Table striped aria-label={t('workbench.history')}>
      <Table.Thead>
        <Table.Tr>
          <Table.Th>{t('workbench.time')}</Table.Th>
          <Table.Th>{t('workbench.before')}</Table.Th>
          <Table.Th>{t('workbench.after')}</Table.Th>
          <Table.Th>{t('workbench.actor')}</Table.Th>
        </Table.Tr>
      </Table.Thead>
      <Table.Tbody>
        {history.data.map((entry) => (
          <Table.Tr key={entry.id}>
            <Table.Td>
              {formatDateTime(entry.performedAt, {
                timeZone: scope.timezone,
                language: i18n.language,
              })}
            </Table.Td>
            <Table.Td>
              {settingsText(entry.beforeData?.dynamicBidding?.placementBidding, label)}
            </Table.Td>
            <Table.Td>
              {settingsText(entry.afterData?.dynamicBidding?.placementBidding, label)}
            </Table.Td>
            <Table.Td>{entry.performedBy || UNAVAILABLE}</Table.Td>
          </Table.Tr>
        ))}
      </Table.Tbody>
    </Table>
  );
}
