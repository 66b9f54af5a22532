import { Group } from '@mantine/core';
import { useCallback, useMemo } from 'react';
import {
  ResourceTable,
  type CreateForm,
  type FormField,
  type ResourceColumn,
} from '../../../components/resource_table';
import { CAMPAIGN_TYPE, isArchived, type AdTypeCode } from '../ad_types';
import { formBid, readBidEntry } from '../budget_entry';
import {
  CAMPAIGN_NEGATIVE_TARGET_KINDS,
  kindOptionLabel,
  NEGATIVE_TARGET_KINDS,
  TARGET_KINDS,
} from '../child_labels';
import {
  fetchProductTargets,
  isCampaignLevel,
  updateProductTargetBid,
  type ProductTarget,
} from '../children_client';
import { ChildCreationFrame } from './child_creation_frame';
import { AudienceTargetButton } from './audience_dialog';
import { RefinedCategoryButton } from './refined_category_dialog';
import { useChildCreation } from './use_child_creation';
import { useChildRowActions } from './child_row_actions';
import { kindText, shortCampaignId, withoutField } from './child_cells';
import { stateChip } from './state_chip';
import { useChildTable } from './use_child_table';

/** Which targets a table lists: positive ones, or negatives of ad groups or of campaigns. */
export type TargetTableKind = 'positive' | 'negative' | 'campaignNegative';

const LIST_KEY: Record<TargetTableKind, (code: AdTypeCode) => string> = {
  positive: (code) => `${code}-targets`,
  negative: (code) => `${code}-negative-targets`,
  campaignNegative: (code) => `${code}-campaign-negative-targets`,
};

/** Product targets of an ad type: positive with bids, or negative at ad-group or campaign level. */
export function TargetTable({ code, kind }: { code: AdTypeCode; kind: TargetTableKind }) {
  const context = useChildTable(code, LIST_KEY[kind](code));
  const creation = useChildCreation(
    code,
    LIST_KEY[kind](code),
    kind === 'campaignNegative' ? 'campaignId' : 'adGroupId',
  );
  const { t, label, queryKey, permissions, whenReady, isScopeReady } = context;
  const positive = kind === 'positive';
  const rowActions = useChildRowActions('target', code, !positive);
  const canEditBid = positive && permissions.has('ads:product-target:manage');
  const canCreate = permissions.has('ads:product-target:create') && isScopeReady;

  const list = useCallback(
    () =>
      whenReady(async (scope) => {
        const rows = await fetchProductTargets(code, scope, !positive);
        if (positive) return rows;
        return rows.filter((row) => isCampaignLevel(row) === (kind === 'campaignNegative'));
      }),
    [whenReady, code, positive, kind],
  );

  const columns = useMemo<ResourceColumn<ProductTarget>[]>(
    () => [
      { key: 'amazonTargetId', label: label('amazonTargetId') },
      {
        key: 'targetKind',
        label: label('targetKind'),
        render: (row) => kindText(row.targetKind, t),
      },
      { key: 'targetValue', label: label('targetValue') },
      ...(positive
        ? [
            {
              key: 'bid',
              label: label('bid'),
              ...(canEditBid
                ? {
                    editable: {
                      kind: 'text' as const,
                      isDisabled: (row: ProductTarget) => isArchived(row.state),
                      onSave: async (row: ProductTarget, text: string) => {
                        const entry = readBidEntry(text, t);
                        if (!entry.ok) throw new Error(entry.message);
                        await updateProductTargetBid(row.id, entry.value);
                      },
                    },
                  }
                : {}),
            },
          ]
        : []),
      ...(kind === 'campaignNegative'
        ? [
            {
              key: 'campaignId',
              label: label('campaign'),
              render: (row: ProductTarget) => shortCampaignId(row.campaignId),
            },
          ]
        : []),
      { key: 'state', label: label('state'), render: (row) => stateChip(row.state, t) },
    ],
    [label, positive, canEditBid, kind, t],
  );

  const createForm = useMemo<CreateForm | undefined>(() => {
    if (!canCreate || !creation.ready || !creation.parentField) return undefined;
    const kinds = positive
      ? TARGET_KINDS[code]
      : kind === 'campaignNegative'
        ? CAMPAIGN_NEGATIVE_TARGET_KINDS
        : NEGATIVE_TARGET_KINDS[code];
    const valueRequired = positive ? code === 'sd' : code !== 'sp' && kind === 'negative';
    const valueLabel =
      positive || (code === 'sp' && kind === 'negative')
        ? label('targetValueField')
        : label('asinBrandValue');
    const fields: FormField[] = [
      creation.parentField,
      {
        key: 'targetKind',
        label: label('targetKind'),
        kind: 'select',
        required: true,
        options: kinds.map((value) => ({ value, label: label(kindOptionLabel(value)) })),
      },
      { key: 'targetValue', label: valueLabel, required: valueRequired },
      ...(positive ? [{ key: 'bid', label: label('bid'), kind: 'number' as const }] : []),
    ];
    return {
      fields,
      create: async (values) => {
        const bid = positive ? formBid(values.bid, t) : undefined;
        await creation.submit({
          ...withoutField(values, 'bid'),
          campaignType: CAMPAIGN_TYPE[code],
          isNegative: !positive,
          ...(kind === 'campaignNegative' ? { level: 'campaign' } : {}),
          ...(bid !== undefined ? { bid } : {}),
        });
      },
    };
  }, [canCreate, positive, code, kind, label, t, creation]);

  const empty =
    kind === 'positive'
      ? label('emptyTargets')
      : kind === 'negative'
        ? label('emptyNegativeTargets')
        : label('emptyCampaignNegativeTargets');

  return (
    <>
      {canCreate && (
        <ChildCreationFrame
          creation={creation}
          withCandidates={LIST_KEY[kind](code) === 'sd-targets'}
        />
      )}
      <ResourceTable<ProductTarget>
        title=""
        queryKey={queryKey}
        list={list}
        columns={columns}
        columnPrefs
        sortable
        pagination={{ pageSize: 50 }}
        rowActions={rowActions}
        toolbar={
          canCreate && code === 'sd' && positive
            ? () => (
                <Group gap="xs">
                  <RefinedCategoryButton />
                  <AudienceTargetButton />
                </Group>
              )
            : undefined
        }
        createForm={createForm}
        emptyContent={empty}
      />
    </>
  );
}
