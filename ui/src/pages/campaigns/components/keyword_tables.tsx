import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useMemo, useState } from 'react';
import type { BulkResult } from '../../../components/item_outcome';
import {
  ResourceTable,
  type BulkAction,
  type CreateForm,
  type ResourceColumn,
  type ResourceFilter,
} from '../../../components/resource_table';
import { CAMPAIGN_TYPE, isArchived, type AdTypeCode } from '../ad_types';
import { childLabelKey } from '../child_labels';
import { formBid, readBidEntry } from '../budget_entry';
import {
  bulkKeywords,
  fetchKeywords,
  isCampaignLevel,
  updateKeywordBid,
  type Keyword,
  type KeywordBulkAction,
} from '../children_client';
import { NEGATIVE_MATCH_TYPES, POSITIVE_MATCH_TYPES } from '../match_types';
import { BidDialog } from './bid_dialog';
import { ChildCreationFrame } from './child_creation_frame';
import { useChildCreation } from './use_child_creation';
import { useChildRowActions } from './child_row_actions';
import { matchChip, shortCampaignId, withoutField } from './child_cells';
import { metricColumns } from './metric_columns';
import { ResultsDialog } from './results_dialog';
import { stateChip } from './state_chip';
import { useChildTable } from './use_child_table';

const KEYWORD_STATES = ['enabled', 'paused'] as const;

/** The positive keywords of an ad type with their figures, bid editing and bulk changes. */
export function KeywordTable({ code }: { code: AdTypeCode }) {
  const context = useChildTable(code, `${code}-keywords`);
  const creation = useChildCreation(code, `${code}-keywords`, 'adGroupId');
  const { t, label, queryKey, currency, permissions, whenReady, isScopeReady } = context;
  const queryClient = useQueryClient();
  const canManage = permissions.has('ads:campaign:manage');
  const rowActions = useChildRowActions('keyword', code);
  const [bidKeywords, setBidKeywords] = useState<Keyword[] | null>(null);
  const [submitting, setSubmitting] = useState(false);
  const [result, setResult] = useState<BulkResult | null>(null);

  const list = useCallback(
    (filters?: Record<string, string>) =>
      whenReady((scope) =>
        fetchKeywords(code, scope, {
          matchType: filters?.matchType,
          state: filters?.state,
          isNegative: false,
        }),
      ),
    [whenReady, code],
  );

  const columns = useMemo<ResourceColumn<Keyword>[]>(
    () => [
      { key: 'keywordText', label: label('keywordText') },
      {
        key: 'matchType',
        label: label('matchColumn'),
        render: (row) => matchChip(row.matchType, t),
      },
      {
        key: 'bid',
        label: label('bid'),
        ...(canManage
          ? {
              editable: {
                kind: 'text' as const,
                isDisabled: (row: Keyword) => isArchived(row.state),
                onSave: async (row: Keyword, text: string) => {
                  const entry = readBidEntry(text, t);
                  if (!entry.ok) throw new Error(entry.message);
                  await updateKeywordBid(row.id, entry.value);
                },
              },
            }
          : {}),
      },
      { key: 'state', label: label('state'), render: (row) => stateChip(row.state, t) },
      ...metricColumns<Keyword>(
        ['impressions', 'clicks', 'ctr', 'spend', 'sales', 'acos'],
        {
          impressions: childLabelKey(code, 'impressions'),
          clicks: childLabelKey(code, 'clicks'),
          ctr: childLabelKey(code, 'ctr'),
          spend: childLabelKey(code, 'spend'),
          sales: childLabelKey(code, 'sales'),
          acos: childLabelKey(code, 'acos'),
        },
        currency,
        t,
      ),
    ],
    [label, canManage, t, code, currency],
  );

  const filters = useMemo<ResourceFilter[]>(
    () => [
      {
        key: 'matchType',
        label: label('matchFilter'),
        options: POSITIVE_MATCH_TYPES.map((value) => ({ value, label: value })),
      },
      {
        key: 'state',
        label: label('stateFilter'),
        options: KEYWORD_STATES.map((value) => ({ value, label: value })),
      },
    ],
    [label],
  );

  const bulkTexts = useMemo(
    () => ({ noItems: t('campaign:bulk.noItems'), unconfirmed: t('campaign:bulk.unconfirmed') }),
    [t],
  );
  const invalidate = useCallback(
    () => void queryClient.invalidateQueries({ queryKey }),
    [queryClient, queryKey],
  );
  const runBulk = useCallback(
    async (rows: Keyword[], action: KeywordBulkAction, payload?: Record<string, unknown>) => {
      const answer = await bulkKeywords(
        rows.map((row) => row.id),
        action,
        payload,
        bulkTexts,
      );
      setResult(answer);
      invalidate();
    },
    [bulkTexts, invalidate],
  );

  const bulkActions = useMemo<BulkAction<Keyword>[] | undefined>(
    () =>
      canManage
        ? [
            {
              key: 'pause',
              label: t('campaign:actions.pause'),
              onAction: (rows) => runBulk(rows, 'pause'),
            },
            {
              key: 'resume',
              label: t('campaign:actions.resume'),
              onAction: (rows) => runBulk(rows, 'resume'),
            },
            {
              key: 'updateBid',
              label: t('campaign:actions.updateBid'),
              onAction: (rows) => {
                setBidKeywords([...rows]);
                return Promise.resolve();
              },
            },
          ]
        : undefined,
    [canManage, t, runBulk],
  );

  const createForm = useMemo<CreateForm | undefined>(
    () =>
      canManage && isScopeReady && creation.ready && creation.parentField
        ? {
            fields: [
              creation.parentField,
              { key: 'keywordText', label: label('keywordText'), required: true, full: true },
              {
                key: 'matchType',
                label: label('matchType'),
                kind: 'select',
                required: true,
                options: POSITIVE_MATCH_TYPES.map((value) => ({ value, label: value })),
              },
              { key: 'bid', label: label('bid'), kind: 'number' },
              {
                key: 'state',
                label: label('state'),
                kind: 'select',
                default: 'paused',
                options: KEYWORD_STATES.map((value) => ({ value, label: value })),
              },
            ],
            create: async (values) => {
              const bid = formBid(values.bid, t);
              await creation.submit({
                ...withoutField(values, 'bid'),
                campaignType: CAMPAIGN_TYPE[code],
                isNegative: false,
                ...(bid !== undefined ? { bid } : {}),
              });
            },
          }
        : undefined,
    [canManage, isScopeReady, label, t, code, creation],
  );

  return (
    <>
      {canManage && isScopeReady && <ChildCreationFrame creation={creation} />}
      <ResourceTable<Keyword>
        title=""
        queryKey={queryKey}
        list={list}
        columns={columns}
        searchKeys={['keywordText']}
        filters={filters}
        columnPrefs
        sortable
        pagination={{ pageSize: 50 }}
        selectionMode={canManage ? 'multiple' : 'none'}
        bulkActions={bulkActions}
        rowActions={rowActions}
        createForm={createForm}
      />
      <BidDialog
        opened={bidKeywords !== null}
        title={t('campaign:bulk.updateKeywordBidTitle', { count: bidKeywords?.length ?? 0 })}
        busy={submitting}
        onClose={() => setBidKeywords(null)}
        onConfirm={(bid) => {
          if (!bidKeywords) return;
          setSubmitting(true);
          void runBulk(bidKeywords, 'updateBid', { bid }).finally(() => {
            setSubmitting(false);
            setBidKeywords(null);
          });
        }}
      />
      <ResultsDialog result={result} onClose={() => setResult(null)} />
    </>
  );
}

export type NegativeKeywordLevel = 'adGroup' | 'campaign';

/** Negative keywords of ad groups, or of whole campaigns. */
export function NegativeKeywordTable({
  code,
  level,
}: {
  code: AdTypeCode;
  level: NegativeKeywordLevel;
}) {
  const campaignLevel = level === 'campaign';
  const listKey = campaignLevel
    ? `${code}-campaign-negative-keywords`
    : `${code}-negative-keywords`;
  const context = useChildTable(code, listKey);
  const creation = useChildCreation(code, listKey, campaignLevel ? 'campaignId' : 'adGroupId');
  const { t, label, queryKey, permissions, whenReady, isScopeReady } = context;
  const canManage = permissions.has('ads:campaign:manage');
  const rowActions = useChildRowActions('keyword', code, true);

  const list = useCallback(
    () =>
      whenReady(async (scope) => {
        const rows = await fetchKeywords(code, scope, { isNegative: true });
        return rows.filter((row) => isCampaignLevel(row) === campaignLevel);
      }),
    [whenReady, code, campaignLevel],
  );

  const columns = useMemo<ResourceColumn<Keyword>[]>(
    () => [
      { key: 'keywordText', label: label('negativeKeywordText') },
      {
        key: 'matchType',
        label: label('matchColumn'),
        render: (row) => matchChip(row.matchType, t),
      },
      ...(campaignLevel
        ? [
            {
              key: 'campaignId',
              label: label('campaign'),
              render: (row: Keyword) => shortCampaignId(row.campaignId),
            },
          ]
        : []),
      { key: 'state', label: label('state'), render: (row) => stateChip(row.state, t) },
    ],
    [label, campaignLevel, t],
  );

  const createForm = useMemo<CreateForm | undefined>(
    () =>
      canManage && isScopeReady && creation.ready && creation.parentField
        ? {
            fields: [
              creation.parentField,
              {
                key: 'keywordText',
                label: label('negativeKeywordText'),
                required: true,
                full: true,
              },
              {
                key: 'matchType',
                label: label('matchType'),
                kind: 'select',
                required: true,
                options: NEGATIVE_MATCH_TYPES.map((value) => ({
                  value,
                  label: label(value === 'exact_negative' ? 'negExact' : 'negPhrase'),
                })),
              },
            ],
            create: (values) =>
              creation.submit({
                ...values,
                campaignType: CAMPAIGN_TYPE[code],
                isNegative: true,
                ...(campaignLevel ? { level: 'campaign' } : {}),
              }),
          }
        : undefined,
    [canManage, isScopeReady, label, campaignLevel, code, creation],
  );

  return (
    <>
      {canManage && isScopeReady && <ChildCreationFrame creation={creation} />}
      <ResourceTable<Keyword>
        title=""
        queryKey={queryKey}
        list={list}
        columns={columns}
        searchKeys={['keywordText']}
        columnPrefs
        sortable
        pagination={{ pageSize: 50 }}
        rowActions={rowActions}
        createForm={createForm}
        emptyContent={label(
          campaignLevel ? 'emptyCampaignNegativeKeywords' : 'emptyNegativeKeywords',
        )}
      />
    </>
  );
}
