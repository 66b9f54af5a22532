import { SegmentedControl, Skeleton, Stack, Table, Text } from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { LoadFailed } from '../../../components/load_failed';
import { UNAVAILABLE } from '../../../i18n';
import { useAdsScope } from '../../../scope';
import type { AdTypeCode } from '../ad_types';
import { fetchCampaignResources, type ResourceKind } from './detail_client';

type TabKind = 'products' | 'targeting' | 'negative';

// Column label (ui namespace key, or literal text) and the field it shows.
const COLUMNS: Record<ResourceKind, Array<[string, string]>> = {
  products: [
    ['SKU', 'sku'],
    ['ASIN', 'asin'],
    ['ad_group', 'adGroupId'],
    ['configuration_status', 'state'],
  ],
  keywords: [
    ['keyword', 'keywordText'],
    ['match_type', 'matchType'],
    ['ad_group', 'adGroupId'],
    ['bid', 'bid'],
    ['configuration_status', 'state'],
  ],
  targets: [
    ['type', 'targetKind'],
    ['product_audience_expression', 'targetValue'],
    ['ad_group', 'adGroupId'],
    ['bid', 'bid'],
    ['configuration_status', 'state'],
  ],
};

function cellText(value: unknown, yes: string, no: string): string {
  if (value === null || value === undefined || value === '') return UNAVAILABLE;
  if (typeof value === 'boolean') return value ? yes : no;
  if (typeof value === 'object') return JSON.stringify(value);
  return String(value);
}

/** A read-only list of the campaign's product ads, targets or negatives. */
export function ResourceTab({
  campaignId,
  code,
  tab,
}: {
  campaignId: string;
  code: AdTypeCode;
  tab: TabKind;
}) {
  const { t, i18n } = useTranslation('ui');
  const { scope, scopedQueryKey } = useAdsScope();
  const [sub, setSub] = useState<'keywords' | 'products'>('keywords');
  const switchable = tab !== 'products' && code !== 'sd';
  const kind: ResourceKind =
    tab === 'products' ? 'products' : switchable && sub === 'keywords' ? 'keywords' : 'targets';
  const list = useQuery({
    queryKey: scopedQueryKey(['campaign-resources', campaignId, tab, kind]),
    queryFn: () => fetchCampaignResources(campaignId, code, scope, kind, tab === 'negative'),
    retry: false,
  });
  const label = (key: string) => (i18n.exists(key, { ns: 'ui' }) ? t(key) : key);

  return (
    <Stack gap="sm">
      {switchable && (
        <SegmentedControl
          aria-label={t('target')}
          value={sub}
          onChange={(value) => setSub(value === 'products' ? 'products' : 'keywords')}
          data={[
            { value: 'keywords', label: t('keyword') },
            { value: 'products', label: t('product_targeting') },
          ]}
        />
      )}
      {list.isPending ? (
        <Skeleton h={120} />
      ) : list.isError ? (
        <LoadFailed
          message={t('could_not_load_data')}
          retryLabel={t('retry')}
          onRetry={() => void list.refetch()}
        />
      ) : list.data.length === 0 ? (
        <Text size="sm" c="dimmed">
          {t('no_matching_records_for_this_campaign')}
        </Text>
      ) : (
        <Table striped>
          <Table.Thead>
            <Table.Tr>
              {COLUMNS[kind].map(([key]) => (
                <Table.Th key={key}>{label(key)}</Table.Th>
              ))}
            </Table.Tr>
          </Table.Thead>
          <Table.Tbody>
            {list.data.map((row, index) => (
              <Table.Tr key={String(row.id ?? index)}>
                {COLUMNS[kind].map(([key, field]) => (
                  <Table.Td key={key}>{cellText(row[field], t('enable'), t('disabled'))}</Table.Td>
                ))}
              </Table.Tr>
            ))}
          </Table.Tbody>
        </Table>
      )}
    </Stack>
  );
}
