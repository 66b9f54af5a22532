import { Anchor } from '@mantine/core';
import type { TFunction } from 'i18next';
import type { ReactNode } from 'react';
import type { ResourceColumn } from '../../../components/resource_table';
import { MetricChip } from '../../../components/metric_chip';
import {
  acosChip,
  figureValue,
  formatBudget,
  formatInteger,
  formatMoney,
  formatRatio,
  roasChip,
} from '../../../i18n';
import type { PageNavigation } from '../../../scope';
import { path } from '../../../api';
import { isArchived, type AdTypeCode } from '../ad_types';
import { readBudgetEntry } from '../budget_entry';
import { updateCampaignBudget, type Campaign, type CampaignMetrics } from '../campaigns_client';
import { StateChip } from './state_chip';

export interface CampaignColumnsInput {
  code: AdTypeCode;
  currency: string | null;
  canManage: boolean;
  navigation: PageNavigation;
  t: TFunction;
}

type MetricKey = keyof CampaignMetrics;

const metricOf = (campaign: Campaign, key: MetricKey) => campaign.metrics?.[key];

function metricColumn(
  key: MetricKey,
  label: string,
  render: (campaign: Campaign) => ReactNode,
): ResourceColumn<Campaign> {
  return { key, label, sortValue: (row) => figureValue(metricOf(row, key)), render };
}

/** The campaign table's columns: name link, state, daily budget, figures. */
export function campaignColumns(input: CampaignColumnsInput): ResourceColumn<Campaign>[] {
  const { code, currency, canManage, navigation, t } = input;
  const detailPath = (campaign: Campaign) => path`/${code}/campaigns/${campaign.id}`;
  return [
    {
      key: 'campaignName',
      label: t('campaign:fields.name'),
      render: (campaign) => (
        <Anchor
          size="sm"
          href={navigation.hrefOf(detailPath(campaign), { withCurrentQuery: true })}
          onClick={(event) => {
            event.preventDefault();
            navigation.openInNewTab(detailPath(campaign), { withCurrentQuery: true });
          }}
        >
          {campaign.campaignName || campaign.id}
        </Anchor>
      ),
    },
    {
      key: 'state',
      label: t('campaign:fields.state'),
      render: (campaign) => <StateChip state={campaign.state} />,
    },
    {
      key: 'budgetAmount',
      label: t('campaign:fields.dailyBudget'),
      sortValue: (campaign) => figureValue(campaign.budgetAmount),
      render: (campaign) => formatBudget(campaign.budgetAmount, currency),
      ...(canManage
        ? {
            editable: {
              kind: 'text' as const,
              isDisabled: (campaign: Campaign) => isArchived(campaign.state ?? campaign.status),
              onSave: async (campaign: Campaign, text: string) => {
                // A refused entry never reaches the service; the editor stays open with the reason.
                const entry = readBudgetEntry(text, currency, t);
                if (!entry.ok) throw new Error(entry.message);
                await updateCampaignBudget(campaign.id, entry.value);
              },
            },
          }
        : {}),
    },
    metricColumn('impressions', t('campaign:metrics.impressions'), (row) =>
      formatInteger(metricOf(row, 'impressions')),
    ),
    metricColumn('clicks', t('campaign:metrics.clicks'), (row) =>
      formatInteger(metricOf(row, 'clicks')),
    ),
    metricColumn('ctr', t('campaign:metrics.ctr'), (row) => formatRatio(metricOf(row, 'ctr'))),
    metricColumn('spend', t('campaign:metrics.spend'), (row) =>
      formatMoney(metricOf(row, 'spend'), currency),
    ),
    metricColumn('sales', t('campaign:metrics.sales'), (row) =>
      formatMoney(metricOf(row, 'sales'), currency),
    ),
    metricColumn('acos', t('campaign:metrics.acos'), (row) => (
      <MetricChip chip={acosChip(metricOf(row, 'acos'))} />
    )),
    metricColumn('roas', t('campaign:metrics.roas'), (row) => (
      <MetricChip chip={roasChip(metricOf(row, 'roas'))} />
    )),
  ];
}
