import { Badge, Button, Group, Stack, Table, Text } from '@mantine/core';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { fetchBrands, fetchStorePages, type BrandRecord } from '../../api';
import { ListStates } from '../../components/load_failed';
import { useAdsScope } from '../../scope';
import { OutsideLink } from './outside_link';

export interface LiveToggleProps {
  live: boolean;
  onChange: (live: boolean) => void;
}

/** On: the service asks Amazon (the account id is sent); off: it answers from what it holds. */
function LiveToggle({ live, onChange }: LiveToggleProps) {
  const { t } = useTranslation('ui');
  const { scope } = useAdsScope();
  return (
    <Button
      size="xs"
      variant={live ? 'filled' : 'default'}
      aria-pressed={live}
      disabled={scope.adAccountId === null}
      onClick={() => onChange(!live)}
    >
      {live ? t('amazon_sync_enabled') : t('fetch_from_amazon')}
    </Button>
  );
}

/** A list's live setting, kept by the page so both tabs show the same choice. */
export interface ListToggle {
  live: boolean;
  onLiveChange: (live: boolean) => void;
}

const liveAccount = (live: boolean, accountId: string | null) => (live ? accountId : null);

export const brandLabel = (brand: BrandRecord) =>
  brand.brandName || brand.brandRegistryName || brand.name || brand.brandEntityId;

export function BrandList({
  live,
  onLiveChange,
  onViewAssets,
}: ListToggle & { onViewAssets: (brandEntityId: string) => void }) {
  const { t } = useTranslation('ui');
  const { scope, scopedQueryKey } = useAdsScope();
  const profileId = scope.profileId;
  const brands = useQuery({
    queryKey: scopedQueryKey('brands', [live]),
    queryFn: () => fetchBrands(liveAccount(live, scope.adAccountId), profileId ?? ''),
    enabled: profileId !== null,
  });
  if (profileId === null) {
    return (
      <Text size="sm" c="dimmed">
        {t('select_a_profile_above_to_view_brands')}
      </Text>
    );
  }
  const list = brands.data ?? [];
  return (
    <Stack gap="xs">
      <Group justify="space-between">
        <Text size="sm">{`${t('total')}${list.length}${t('brands')}`}</Text>
        <LiveToggle live={live} onChange={onLiveChange} />
      </Group>
      <ListStates
        query={brands}
        failedMessage={t('could_not_load_brands')}
        retryLabel={t('retry')}
        empty={list.length === 0}
        emptyText={t('no_brands')}
      >
        <Table striped aria-label={t('brands_and_stores')}>
          <Table.Thead>
            <Table.Tr>
              <Table.Th>{t('brand')}</Table.Th>
              <Table.Th>{t('brand_id')}</Table.Th>
              <Table.Th>{t('brand_registry')}</Table.Th>
              <Table.Th>{t('actions')}</Table.Th>
            </Table.Tr>
          </Table.Thead>
          <Table.Tbody>
            {list.map((brand) => (
              <Table.Tr key={brand.brandEntityId}>
                <Table.Td>{brandLabel(brand)}</Table.Td>
                <Table.Td>{brand.brandEntityId}</Table.Td>
                <Table.Td>
                  {brand.brandRegistryName ? (
                    <Badge color="green" variant="light">
                      {brand.brandRegistryName}
                    </Badge>
                  ) : (
                    t('not_provided')
                  )}
                </Table.Td>
                <Table.Td>
                  <Button
                    size="xs"
                    variant="light"
                    onClick={() => onViewAssets(brand.brandEntityId)}
                  >
                    {t('view_assets')}
                  </Button>
                </Table.Td>
              </Table.Tr>
            ))}
          </Table.Tbody>
        </Table>
      </ListStates>
    </Stack>
  );
}

export function StoreList({ live, onLiveChange }: ListToggle) {
  const { t } = useTranslation('ui');
  const { scope, scopedQueryKey } = useAdsScope();
  const queryClient = useQueryClient();
  const profileId = scope.profileId;
  const stores = useQuery({
    queryKey: scopedQueryKey('stores', [live]),
    queryFn: () => fetchStorePages(liveAccount(live, scope.adAccountId), profileId ?? ''),
    enabled: profileId !== null,
  });
  if (profileId === null) {
    return (
      <Text size="sm" c="dimmed">
        {t('select_a_profile_above_to_view_stores')}
      </Text>
    );
  }
  const list = stores.data ?? [];
  return (
    <Stack gap="xs">
      <Group justify="space-between">
        <Group gap="xs">
          <Text size="sm">{`${t('total')}${list.length}${t('store_page_records')}`}</Text>
          {live && (
            <Badge color="blue" variant="light">
              {t('latest_amazon_data')}
            </Badge>
          )}
        </Group>
        <Group gap="xs">
          <Button
            size="xs"
            variant="default"
            onClick={() =>
              void queryClient.invalidateQueries({ queryKey: scopedQueryKey('stores') })
            }
          >
            {t('refresh_list')}
          </Button>
          <LiveToggle live={live} onChange={onLiveChange} />
        </Group>
      </Group>
      <ListStates
        query={stores}
        failedMessage={t('could_not_load_stores')}
        retryLabel={t('retry')}
        empty={list.length === 0}
        emptyText={t('no_stores_for_this_profile')}
      >
        <Table striped aria-label={t('store_pages')}>
          <Table.Thead>
            <Table.Tr>
              <Table.Th>{t('store')}</Table.Th>
              <Table.Th>{t('store_id')}</Table.Th>
              <Table.Th>{t('brand_id')}</Table.Th>
              <Table.Th>{t('store_pages')}</Table.Th>
              <Table.Th>{t('status')}</Table.Th>
            </Table.Tr>
          </Table.Thead>
          <Table.Tbody>
            {list.map((store, index) => (
              <Table.Tr key={`${store.entityId}-${store.storePageId ?? index}`}>
                <Table.Td>{store.storeName ?? ''}</Table.Td>
                <Table.Td>{store.entityId}</Table.Td>
                <Table.Td>{store.brandEntityId}</Table.Td>
                <Table.Td>
                  {store.storePageUrl ? (
                    <OutsideLink href={store.storePageUrl}>
                      {store.storePageName || t('view')}
                    </OutsideLink>
                  ) : (
                    (store.storePageName ?? '')
                  )}
                </Table.Td>
                <Table.Td>
                  <Badge color={store.state === 'active' ? 'green' : 'gray'} variant="light">
                    {store.state || 'unknown'}
                  </Badge>
                </Table.Td>
              </Table.Tr>
            ))}
          </Table.Tbody>
        </Table>
      </ListStates>
    </Stack>
  );
}
