import { SegmentedControl, Stack } from '@mantine/core';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  ResourceTable,
  type ResourceColumn,
  type ResourceRow,
} from '../../../components/resource_table';
import { UNAVAILABLE } from '../../../i18n';
import { useAdsScope } from '../../../scope';
import type { AdTypeCode } from '../ad_types';
import { fetchCampaignResources, type ResourceKind } from './detail_client';

type TabKind = 'products' | 'targeting' | 'negative' | 'rules';

type CampaignResource = ResourceRow & Record<string, unknown>;

const PAGE_SIZE = 50;

// Heading (ui namespace) of each tab's table, the same words as the tab itself.
const TITLES: Record<TabKind, string> = {
  products: 'products',
  targeting: 'targets',
  negative: 'negative_targets',
  rules: 'rules',
};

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
  rules: [
    ['rules', 'ruleName'],
    ['controlled_objects', 'scopeKind'],
    ['enable', 'isEnabled'],
    ['latest_result', 'lastRunStatus'],
    ['last_execution', 'lastRunAt'],
  ],
};

function cellText(value: unknown, yes: string, no: string): string {
  if (value === null || value === undefined || value === '') return UNAVAILABLE;
  if (typeof value === 'boolean') return value ? yes : no;
  if (typeof value === 'object') return JSON.stringify(value);
  return String(value);
}

/** The loaded records with an id each, as the table needs one to tell rows apart. */
function withIds(records: Record<string, unknown>[]): CampaignResource[] {
  return records.map((record, index) => {
    const id = record.id;
    return {
      ...record,
      id: typeof id === 'string' || typeof id === 'number' ? id : `row-${index}`,
    };
  });
}

/** A read-only list of the campaign's product ads, targets, negatives or the rules covering it. */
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
  const switchable = (tab === 'targeting' || tab === 'negative') && code !== 'sd';
  const kind: ResourceKind =
    tab === 'products' || tab === 'rules'
      ? tab
      : switchable && sub === 'keywords'
        ? 'keywords'
        : 'targets';

  const columns = useMemo<ResourceColumn<CampaignResource>[]>(() => {
    const label = (key: string) => (i18n.exists(key, { ns: 'ui' }) ? t(key) : key);
    const yes = t('enable');
    const no = t('disabled');
    // Column keys name the list too, so hiding a column of one list leaves the others alone.
    return COLUMNS[kind].map(([key, field]) => ({
      key: `${kind}:${field}`,
      label: label(key),
      sortValue: (row) => row[field],
      render: (row) => cellText(row[field], yes, no),
    }));
  }, [kind, t, i18n]);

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
      {/* Each list has its own columns: switching starts from a fresh search, sort and page. */}
      <ResourceTable<CampaignResource>
        key={kind}
        title={t(TITLES[tab])}
        queryKey={scopedQueryKey(['campaign-resources', campaignId, tab, kind])}
        list={async () =>
          withIds(await fetchCampaignResources(campaignId, code, scope, kind, tab === 'negative'))
        }
        columns={columns}
        searchKeys={COLUMNS[kind].map(([, field]) => field)}
        sortable
        columnPrefs
        pagination={{ pageSize: PAGE_SIZE }}
        emptyContent={t('no_matching_records_for_this_campaign')}
        loadFailedText={t('could_not_load_data')}
        retryText={t('retry')}
        retryLoads={false}
      />
    </Stack>
  );
}
