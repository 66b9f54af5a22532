import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { expectedVersions } from '../../../api';
import { usePermissions } from '../../../auth';
import type { BulkResult } from '../../../components/item_outcome';
import {
  ResourceTable,
  type BulkAction,
  type ResourceFilter,
  type RowActionContext,
} from '../../../components/resource_table';
import { useAdsScope, usePageNavigation } from '../../../scope';
import type { AdTypeCode } from '../ad_types';
import {
  bulkCampaigns,
  campaignsListKey,
  fetchCampaigns,
  type Campaign,
  type CampaignBulkAction,
} from '../campaigns_client';
import { BudgetDialog } from './budget_dialog';
import { campaignColumns } from './campaign_columns';
import { DeliveryButton, deliveryTexts } from './delivery_button';
import { ResultsDialog } from './results_dialog';
import { SyncControl } from './sync_control';

const STATES = ['enabled', 'paused', 'archived'] as const;
const DIRECT_ACTIONS: readonly Exclude<CampaignBulkAction, 'updateBudget'>[] = [
  'pause',
  'resume',
  'archive',
];
const ACTION_COLOR: Record<string, string> = { pause: 'orange', resume: 'green', archive: 'red' };

/** The campaigns of one ad type in the tab's scope, with their figures and the changes made here. */
export function CampaignTable({ code }: { code: AdTypeCode }) {
  const { t } = useTranslation(['campaign', 'common', 'scope']);
  const { scope, isScopeReady, scopedQueryKey, canManage } = useAdsScope();
  const permissions = usePermissions();
  const navigation = usePageNavigation();
  const queryClient = useQueryClient();
  const [budgetCampaigns, setBudgetCampaigns] = useState<Campaign[] | null>(null);
  const [result, setResult] = useState<BulkResult | null>(null);

  const queryKey = useMemo(() => scopedQueryKey([campaignsListKey(code)]), [scopedQueryKey, code]);
  const invalidate = useCallback(
    () => void queryClient.invalidateQueries({ queryKey }),
    [queryClient, queryKey],
  );

  const { adAccountId, attributionWindow, from, to, currency } = scope;
  const list = useCallback(
    async (filters?: Record<string, string>) =>
      isScopeReady
        ? fetchCampaigns(code, { adAccountId, attributionWindow, from, to }, filters?.state)
        : [],
    [code, isScopeReady, adAccountId, attributionWindow, from, to],
  );

  const columns = useMemo(
    () => campaignColumns({ code, currency, canManage, navigation, t }),
    [code, currency, canManage, navigation, t],
  );

  const delivery = useMemo(() => deliveryTexts(t), [t]);
  const rowActions = useCallback(
    (campaign: Campaign, context: RowActionContext) => (
      <DeliveryButton
        campaign={campaign}
        texts={delivery}
        canManage={canManage}
        invalidate={context.invalidate}
      />
    ),
    [delivery, canManage],
  );

  const filters = useMemo<ResourceFilter[]>(
    () => [
      {
        key: 'state',
        label: t('campaign:filters.state'),
        options: STATES.map((state) => ({ value: state, label: t(`campaign:states.${state}`) })),
      },
    ],
    [t],
  );

  const bulkActions = useMemo<BulkAction<Campaign>[] | undefined>(() => {
    if (!canManage) return undefined;
    const direct = DIRECT_ACTIONS.map<BulkAction<Campaign>>((action) => ({
      key: action,
      label: t(`campaign:actions.${action}`),
      color: ACTION_COLOR[action],
      onAction: async (rows) => {
        const answer = await bulkCampaigns(
          rows.map((row) => row.id),
          action,
          { expectedVersions: expectedVersions(rows) },
        );
        setResult(answer);
      },
    }));
    return [
      ...direct,
      {
        key: 'updateBid',
        label: t('campaign:actions.updateBid'),
        // The table clears its selection when the action starts; the dialog keeps its own copy.
        onAction: (rows) => {
          setBudgetCampaigns([...rows]);
          return Promise.resolve();
        },
      },
    ];
  }, [canManage, t]);

  const canSync = permissions.has('ads:campaign:act');
  const toolbar = useCallback(
    () => (canSync ? <SyncControl code={code} onSynced={invalidate} /> : null),
    [canSync, code, invalidate],
  );

  return (
    <>
      <ResourceTable<Campaign>
        title=""
        queryKey={queryKey}
        list={list}
        columns={columns}
        searchKeys={['campaignName']}
        filters={filters}
        toolbar={toolbar}
        columnPrefs
        sortable
        pagination={{ pageSize: 50 }}
        selectionMode={canManage ? 'multiple' : 'none'}
        bulkActions={bulkActions}
        rowActions={rowActions}
        emptyContent={t(`campaign:empty.${code}Campaigns`)}
      />
      <BudgetDialog
        campaigns={budgetCampaigns}
        currency={currency}
        onClose={() => setBudgetCampaigns(null)}
        onDone={(answer) => {
          setBudgetCampaigns(null);
          setResult(answer);
          invalidate();
        }}
      />
      <ResultsDialog result={result} onClose={() => setResult(null)} />
    </>
  );
}
