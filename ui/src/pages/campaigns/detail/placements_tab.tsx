import { Badge, Skeleton, Table, Text } from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { fetchPlacementReport } from '../../../api';
import { figureValue, UNAVAILABLE } from '../../../i18n';
import { useAdsScope } from '../../../scope';

const dollars = (value: number) => `$${value.toFixed(2)}`;

function acosColor(acos: number): string {
  if (acos > 0.3) return 'red';
  if (acos > 0.15) return 'yellow';
  return 'green';
}

/** The campaign's performance by placement over the scope's range. */
export function PlacementsTab({ campaignId }: { campaignId: string }) {
  const { t } = useTranslation('campaignDetail');
  const { scope, scopedQueryKey } = useAdsScope();
  const account = scope.adAccountId;
  const report = useQuery({
    queryKey: scopedQueryKey(['ad-campaign-placements', campaignId, account]),
    queryFn: () => fetchPlacementReport(campaignId, scope),
    enabled: account !== null,
    retry: false,
  });
  if (account !== null && report.isPending) return <Skeleton h={120} />;
  const rows = report.data ?? [];
  if (account === null || rows.length === 0)
    return (
      <Text size="sm" c="dimmed">
        {t('empty.placements')}
      </Text>
    );
  return (
    <Table striped aria-label={t('tabs.placements')}>
      <Table.Thead>
        <Table.Tr>
          <Table.Th>Placement</Table.Th>
          <Table.Th>{t('kpi.impressions')}</Table.Th>
          <Table.Th>{t('kpi.clicks')}</Table.Th>
          <Table.Th>{t('kpi.spend')}</Table.Th>
          <Table.Th>{t('kpi.sales')}</Table.Th>
          <Table.Th>{t('kpi.acos')}</Table.Th>
        </Table.Tr>
      </Table.Thead>
      <Table.Tbody>
        {rows.map((row, index) => {
          const name = row.placementName || row.placement || row.dimension || '-';
          const spend = figureValue(row.cost) ?? figureValue(row.spend) ?? 0;
          const sales = figureValue(row.sales);
          const acos = figureValue(row.acos);
          return (
            <Table.Tr key={`${name}-${index}`}>
              <Table.Td>
                <Badge variant="light" color="gray">
                  {name}
                </Badge>
              </Table.Td>
              <Table.Td>{figureValue(row.impressions) ?? 0}</Table.Td>
              <Table.Td>{figureValue(row.clicks) ?? 0}</Table.Td>
              <Table.Td>{dollars(spend)}</Table.Td>
              <Table.Td>{sales === null ? UNAVAILABLE : dollars(sales)}</Table.Td>
              <Table.Td>
                {acos === null ? (
                  '-'
                ) : (
                  <Badge variant="light" color={acosColor(acos)}>
                    {`${(acos * 100).toFixed(1)}%`}
                  </Badge>
                )}
              </Table.Td>
            </Table.Tr>
          );
        })}
      </Table.Tbody>
    </Table>
  );
}
