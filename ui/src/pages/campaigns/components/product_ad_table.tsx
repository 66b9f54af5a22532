import { useCallback, useMemo } from 'react';
import {
  ResourceTable,
  type CreateForm,
  type ResourceColumn,
} from '../../../components/resource_table';
import { CAMPAIGN_TYPE, type AdTypeCode } from '../ad_types';
import { fetchProductAds, type ProductAd } from '../children_client';
import { ChildCreationFrame } from './child_creation_frame';
import { useChildCreation } from './use_child_creation';
import { useChildRowActions } from './child_row_actions';
import { stateChip } from './state_chip';
import { useChildTable } from './use_child_table';

/**
 * The product ads of an ad type. Sponsored Brands ads are read-only here: they are made by the
 * creation wizard and managed with the creatives.
 */
export function ProductAdTable({ code }: { code: AdTypeCode }) {
  const { t, label, queryKey, permissions, whenReady, isScopeReady } = useChildTable(
    code,
    `${code}-product-ads`,
  );
  const rowActions = useChildRowActions('ad', code);
  const brands = code === 'sb';
  const creation = useChildCreation(code, `${code}-product-ads`, brands ? undefined : 'adGroupId');
  const canCreate = !brands && permissions.has('ads:ad:create') && isScopeReady;
  const list = useCallback(
    () => whenReady((scope) => fetchProductAds(code, scope)),
    [whenReady, code],
  );

  const columns = useMemo<ResourceColumn<ProductAd>[]>(
    () => [
      { key: 'amazonAdId', label: label('amazonAdId') },
      { key: 'asin', label: label('asin') },
      { key: 'sku', label: label('sku') },
      { key: 'state', label: label('state'), render: (row) => stateChip(row.state, t) },
    ],
    [label, t],
  );

  const createForm = useMemo<CreateForm | undefined>(
    () =>
      canCreate && creation.ready && creation.parentField
        ? {
            fields: [
              creation.parentField,
              { key: 'asin', label: label('asin') },
              { key: 'sku', label: label('sku') },
              {
                key: 'state',
                label: label('state'),
                kind: 'select',
                default: 'paused',
                options: [
                  { value: 'enabled', label: label('optionEnabled') },
                  { value: 'paused', label: label('optionPaused') },
                ],
              },
            ],
            create: (values) => creation.submit({ ...values, campaignType: CAMPAIGN_TYPE[code] }),
          }
        : undefined,
    [canCreate, creation, label, code],
  );

  return (
    <>
      {canCreate && <ChildCreationFrame creation={creation} />}
      <ResourceTable<ProductAd>
        title=""
        queryKey={queryKey}
        list={list}
        columns={columns}
        columnPrefs
        sortable
        pagination={{ pageSize: 50 }}
        rowActions={rowActions}
        createForm={createForm}
        emptyContent={
          brands
            ? t(
                'ui:use_the_campaign_creation_wizard_to_configure_sponsored_brands_ads_or_manage_existing',
              )
            : label('emptyProductAds')
        }
      />
    </>
  );
}
