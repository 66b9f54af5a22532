import type { TFunction } from 'i18next';
import type { ResourceColumn } from '../../../components/resource_table';
import { figureValue, formatBudget } from '../../../i18n';
import type { PageNavigation } from '../../../scope';
import { path } from '../../../api';
import { isArchived, type AdTypeCode } from '../ad_types';
import { readBudgetEntry } from '../budget_entry';
import { updateCampaignBudget, type Campaign } from '../campaigns_client';
import { metricColumns } from './metric_columns';
import classes from './campaign_columns.module.css';
import { stateChip } from './state_chip';

export interface CampaignColumnsInput {
  code: AdTypeCode;
  currency: string | null;
  canManage: boolean;
  navigation: PageNavigation;
  t: TFunction;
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
        <a
          className={classes.link}
          href={navigation.hrefOf(detailPath(campaign), { withCurrentQuery: true })}
          onClick={(event) => {
            event.preventDefault();
            navigation.openInNewTab(detailPath(campaign), { withCurrentQuery: true });
          }}
        >
          {campaign.campaignName || campaign.id}
        </a>
      ),
    },
    {
      key: 'state',
      label: t('campaign:fields.state'),
      render: (campaign) => stateChip(campaign.state, t),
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
    ...metricColumns<Campaign>(
      ['impressions', 'clicks', 'ctr', 'spend', 'sales', 'acos', 'roas'],
      {},
      currency,
      t,
    ),
  ];
}
