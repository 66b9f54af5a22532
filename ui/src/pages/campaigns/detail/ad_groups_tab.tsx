import { Alert, Skeleton, Stack, Table, Text } from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { usePermissions } from '../../../auth';
import { UNAVAILABLE } from '../../../i18n';
import { useAdsScope } from '../../../scope';
import type { AdTypeCode } from '../ad_types';
import { StateChip } from '../components/state_chip';
import {
  fetchCampaignAdGroups,
  fetchCampaignResources,
  fetchGroupPerformance,
} from './detail_client';
import { groupSums, targetCounts } from './detail_figures';

const READ = 'ads:campaign:read';
const TARGET_READ = 'ads:product-target:read';

/** Two decimals in the interface language, then the scope currency when there is one. */
function moneyText(value: number | null, language: string, currency: string | null): string {
  if (value === null) return UNAVAILABLE;
  const text = new Intl.NumberFormat(language, {
    minimumFractionDigits: 2,
    maximumFractionDigits: 2,
  }).format(value);
  return currency ? `${text} ${currency}` : text;
}

/** The campaign's ad groups with their spend, sales and ACoS over the scope's range. */
export function AdGroupsTab({ campaignId, code }: { campaignId: string; code: AdTypeCode }) {
  const { t, i18n } = useTranslation('campaignDetail');
  const { scope, scopedQueryKey } = useAdsScope();
  const canRead = usePermissions().has(READ);
  const groups = useQuery({
    queryKey: scopedQueryKey(['ad-campaign-ad-groups', campaignId]),
    queryFn: () => fetchCampaignAdGroups(campaignId, code, scope.adAccountId),
  });
  const performance = useQuery({
    queryKey: scopedQueryKey(['group-performance', campaignId, code]),
    queryFn: () => fetchGroupPerformance(campaignId, code, scope),
    enabled: canRead,
    retry: false,
  });
  const permissions = usePermissions();
  const canCount = permissions.has(TARGET_READ) && (code === 'sd' || canRead);
  const counts = useQuery({
    queryKey: scopedQueryKey(['group-target-count', campaignId, code]),
    queryFn: async () => {
      const [keywords, targets] = await Promise.all([
        code === 'sd'
          ? Promise.resolve([])
          : fetchCampaignResources(campaignId, code, scope, 'keywords', false),
        fetchCampaignResources(campaignId, code, scope, 'targets', false),
      ]);
      return targetCounts([...keywords, ...targets]);
    },
    enabled: canCount,
    retry: false,
  });
  const rows = canRead && performance.data ? performance.data : [];
  const language = i18n.language || 'en-US';

  return (
    <Stack gap="sm">
      <Text size="sm" c="dimmed">
        {t('groups.basis', { from: scope.from, to: scope.to, window: scope.attributionWindow })}
      </Text>
      {!canRead && <Alert color="gray">{t('groups.noPermission')}</Alert>}
      {canRead && performance.isError && <Alert color="yellow">{t('groups.failed')}</Alert>}
      {groups.isPending ? (
        <Skeleton h={120} />
      ) : groups.isError || (groups.data ?? []).length === 0 ? (
        <Text size="sm" c="dimmed">
          {t('empty.adGroups')}
        </Text>
      ) : (
        <Table striped aria-label={t('tabs.adGroups')}>
          <Table.Thead>
            <Table.Tr>
              <Table.Th>{t('breadcrumb.adGroup')}</Table.Th>
              <Table.Th>{t('columns.defaultBid')}</Table.Th>
              <Table.Th title={t('groups.countBasis')}>{t('groups.count')}</Table.Th>
              <Table.Th>{t('groups.spend')}</Table.Th>
              <Table.Th>{t('groups.sales')}</Table.Th>
              <Table.Th>{t('groups.acos')}</Table.Th>
              <Table.Th>{t('columns.state')}</Table.Th>
              <Table.Th>Amazon ID</Table.Th>
            </Table.Tr>
          </Table.Thead>
          <Table.Tbody>
            {(groups.data ?? []).map((group) => {
              const sums = groupSums(group, rows);
              return (
                <Table.Tr key={group.id}>
                  <Table.Td>{group.name ?? UNAVAILABLE}</Table.Td>
                  <Table.Td>{group.defaultBid ?? UNAVAILABLE}</Table.Td>
                  <Table.Td>
                    {canCount && counts.data ? (counts.data.get(group.id) ?? 0) : UNAVAILABLE}
                  </Table.Td>
                  <Table.Td>{moneyText(sums.spend, language, scope.currency)}</Table.Td>
                  <Table.Td>{moneyText(sums.sales, language, scope.currency)}</Table.Td>
                  <Table.Td>
                    {sums.acos === null ? UNAVAILABLE : `${(sums.acos * 100).toFixed(2)}%`}
                  </Table.Td>
                  <Table.Td>
                    {group.state ? <StateChip state={group.state} /> : UNAVAILABLE}
                  </Table.Td>
                  <Table.Td>{group.amazonAdGroupId ?? UNAVAILABLE}</Table.Td>
                </Table.Tr>
              );
            })}
          </Table.Tbody>
        </Table>
      )}
    </Stack>
  );
}
