import { useCallback, useMemo } from 'react';
import {
  ResourceTable,
  type CreateForm,
  type ResourceColumn,
} from '../../../components/resource_table';
import { CAMPAIGN_TYPE, type AdTypeCode } from '../ad_types';
import { formBid } from '../budget_entry';
import { fetchAdGroups, type AdGroup } from '../children_client';
import { ChildCreationFrame } from './child_creation_frame';
import { useChildCreation } from './use_child_creation';
import { useChildRowActions } from './child_row_actions';
import { withoutField } from './child_cells';
import { stateChip } from './state_chip';
import { useChildTable } from './use_child_table';

/** The ad groups of an ad type; Sponsored Brands groups have no default bid. */
export function AdGroupTable({ code }: { code: AdTypeCode }) {
  const { t, label, queryKey, permissions, whenReady, isScopeReady } = useChildTable(
    code,
    `${code}-ad-groups`,
  );
  const rowActions = useChildRowActions('group', code);
  const creation = useChildCreation(code, `${code}-ad-groups`, 'campaignId');
  const canCreate = permissions.has('ads:ad-group:create') && isScopeReady;
  const withBid = code !== 'sb';
  const list = useCallback(
    () => whenReady((scope) => fetchAdGroups(code, scope)),
    [whenReady, code],
  );

  const columns = useMemo<ResourceColumn<AdGroup>[]>(
    () => [
      { key: 'name', label: label('groupName') },
      { key: 'amazonAdGroupId', label: label('amazonAdGroupId') },
      { key: 'state', label: label('state'), render: (row) => stateChip(row.state, t) },
      ...(withBid ? [{ key: 'defaultBid', label: label('defaultBid') }] : []),
    ],
    [label, withBid, t],
  );

  const createForm = useMemo<CreateForm | undefined>(
    () =>
      canCreate && creation.ready && creation.parentField
        ? {
            fields: [
              creation.parentField,
              { key: 'name', label: label('groupName'), required: true },
              ...(withBid
                ? [{ key: 'defaultBid', label: label('defaultBid'), kind: 'number' as const }]
                : []),
            ],
            create: async (values) => {
              // An empty default bid is sent as null: the group then follows its campaign.
              const defaultBid = withBid ? (formBid(values.defaultBid, t) ?? null) : undefined;
              await creation.submit({
                ...withoutField(values, 'defaultBid'),
                campaignType: CAMPAIGN_TYPE[code],
                ...(withBid ? { defaultBid } : {}),
              });
            },
          }
        : undefined,
    [canCreate, creation, label, withBid, t, code],
  );

  return (
    <>
      {canCreate && <ChildCreationFrame creation={creation} />}
      <ResourceTable<AdGroup>
        title=""
        queryKey={queryKey}
        list={list}
        columns={columns}
        searchKeys={['name']}
        columnPrefs
        sortable
        pagination={{ pageSize: 50 }}
        rowActions={rowActions}
        createForm={createForm}
      />
    </>
  );
}
