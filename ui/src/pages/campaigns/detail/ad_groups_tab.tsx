import { Alert, Stack, Text } from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { usePermissions } from '../../../auth';
import { ResourceTable, type ResourceColumn } from '../../../components/resource_table';
import { UNAVAILABLE } from '../../../i18n';
import { useAdsScope } from '../../../scope';
import type { AdTypeCode } from '../ad_types';
import type { AdGroup } from '../children_client';
import { StateChip } from '../components/state_chip';
import {
  fetchCampaignAdGroups,
  fetchCampaignResources,
  fetchGroupPerformance,
} from './detail_client';
import { groupSums, targetCounts, type GroupSums } from './detail_figures';

const READ = 'ads:campaign:read';
const TARGET_READ = 'ads:product-target:read';
const PAGE_SIZE = 50;

/** Two decimals in the interface language, then the scope currency when there is one. */
function moneyText(value: number | null, language: string, currency: string | null): string {
  if (value === null) return UNAVAILABLE;
  const text = new Intl.NumberFormat(language, {
    minimumFractionDigits: 2,
    maximumFractionDigits: 2,
  }).format(value);
  return currency ? `${text} ${currency}` : text;
}

const acosText = (acos: number | null) =>
  acos === null ? UNAVAILABLE : `${(acos * 100).toFixed(2)}%`;

/** The campaign's ad groups with their spend, sales and ACoS over the scope's range. */
export function AdGroupsTab({ campaignId, code }: { campaignId: string; code: AdTypeCode }) {
  const { t, i18n } = useTranslation('campaignDetail');
  const { scope, scopedQueryKey } = useAdsScope();
  const permissions = usePermissions();
  const canRead = permissions.has(READ);
  const canCount = permissions.has(TARGET_READ) && (code === 'sd' || canRead);
  const performance = useQuery({
    queryKey: scopedQueryKey(['group-performance', campaignId, code]),
    queryFn: () => fetchGroupPerformance(campaignId, code, scope),
    enabled: canRead,
    retry: false,
  });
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
  const language = i18n.language || 'en-US';
  const currency = scope.currency;

  const columns = useMemo<ResourceColumn<AdGroup>[]>(() => {
    const rows = canRead && performance.data ? performance.data : [];
    // Sums are computed once per report, not once per cell and sort comparison.
    const sums = new Map<AdGroup, GroupSums>();
    const sumsOf = (group: AdGroup) => {
      let found = sums.get(group);
      if (!found) {
        found = groupSums(group, rows);
        sums.set(group, found);
      }
      return found;
    };
    const countOf = (group: AdGroup) =>
      canCount && counts.data ? (counts.data.get(group.id) ?? 0) : null;
    return [
      { key: 'name', label: t('breadcrumb.adGroup') },
      { key: 'defaultBid', label: t('columns.defaultBid') },
      {
        key: 'targetCount',
        label: t('groups.count'),
        sortValue: countOf,
        render: (group) => (
          <span title={t('groups.countBasis')}>{countOf(group) ?? UNAVAILABLE}</span>
        ),
      },
      {
        key: 'spend',
        label: t('groups.spend'),
        sortValue: (group) => sumsOf(group).spend,
        render: (group) => moneyText(sumsOf(group).spend, language, currency),
      },
      {
        key: 'sales',
        label: t('groups.sales'),
        sortValue: (group) => sumsOf(group).sales,
        render: (group) => moneyText(sumsOf(group).sales, language, currency),
      },
      {
        key: 'acos',
        label: t('groups.acos'),
        sortValue: (group) => sumsOf(group).acos,
        render: (group) => acosText(sumsOf(group).acos),
      },
      {
        key: 'state',
        label: t('columns.state'),
        render: (group) => (group.state ? <StateChip state={group.state} /> : UNAVAILABLE),
      },
      { key: 'amazonAdGroupId', label: 'Amazon ID' },
    ];
  }, [t, canRead, canCount, performance.data, counts.data, language, currency]);

  return (
    <Stack gap="sm">
      <Text size="sm" c="dimmed">
        {t('groups.basis', { from: scope.from, to: scope.to, window: scope.attributionWindow })}
      </Text>
      {!canRead && <Alert color="gray">{t('groups.noPermission')}</Alert>}
      {canRead && performance.isError && <Alert color="yellow">{t('groups.failed')}</Alert>}
      <ResourceTable<AdGroup>
        title={t('tabs.adGroups')}
        queryKey={scopedQueryKey(['ad-campaign-ad-groups', campaignId])}
        list={() => fetchCampaignAdGroups(campaignId, code, scope.adAccountId)}
        columns={columns}
        searchKeys={['name']}
        sortable
        columnPrefs
        pagination={{ pageSize: PAGE_SIZE }}
        emptyContent={t('empty.adGroups')}
      />
    </Stack>
  );
}
