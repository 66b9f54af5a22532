import { Badge, Button, Code, Group, Modal, Stack, Table, Text, TextInput } from '@mantine/core';
import { useDebouncedValue } from '@mantine/hooks';
import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ListStates } from '../../components/load_failed';
import { useAdsScope } from '../../scope';
import { OutsideLink } from './outside_link';
import { fetchBrandAssets, shortId, type BrandAsset } from './stores_client';

export interface BrandAssetsDialogProps {
  brandEntityId: string;
  onManageAssets: () => void;
  onClose: () => void;
}

const AVAILABLE = new Set(['AVAILABLE', 'active']);

/** The logos Amazon holds for a brand, each with its details. */
export function BrandAssetsDialog({
  brandEntityId,
  onManageAssets,
  onClose,
}: BrandAssetsDialogProps) {
  const { t } = useTranslation('ui');
  const { scope, scopedQueryKey } = useAdsScope();
  const [entry, setEntry] = useState(brandEntityId);
  const [brand] = useDebouncedValue(entry.trim(), 300);
  const [details, setDetails] = useState<BrandAsset | null>(null);
  const accountId = scope.adAccountId;
  const logos = useQuery({
    queryKey: scopedQueryKey('brand-assets', [brand]),
    queryFn: () => fetchBrandAssets(accountId ?? '', brand),
    enabled: brand !== '' && accountId !== null,
  });
  const list = logos.data ?? [];

  return (
    <Modal
      opened
      onClose={onClose}
      title={t('brand_assets')}
      size="xl"
      centered
      closeButtonProps={{ 'aria-label': t('close') }}
    >
      <Stack gap="sm">
        <Group align="flex-end">
          <TextInput
            label={t('brand_entity_id')}
            placeholder={t('filter_or_select_from_the_brands_tab')}
            value={entry}
            onChange={(event) => setEntry(event.currentTarget.value)}
            style={{ flex: 1 }}
          />
          <Button variant="default" onClick={onManageAssets}>
            {t('manage_assets')}
          </Button>
        </Group>
        <Text size="sm" c="dimmed">
          {t(
            'this_list_contains_brand_logos_manage_images_and_videos_in_the_asset_library_asset_pr',
          )}
        </Text>
        {brand === '' ? (
          <Text size="sm" c="dimmed">
            {t('enter_a_brand_entity_id_or_select_a_brand_from_the_brands_tab')}
          </Text>
        ) : (
          <ListStates
            query={logos}
            failedMessage={t('could_not_load_brand_logos')}
            retryLabel={t('retry')}
            empty={list.length === 0}
            emptyText={t('no_available_logos_for_this_brand')}
          >
            <Table striped aria-label={t('brand_assets')}>
              <Table.Thead>
                <Table.Tr>
                  <Table.Th>{t('name')}</Table.Th>
                  <Table.Th>{t('type')}</Table.Th>
                  <Table.Th>{t('asset_id')}</Table.Th>
                  <Table.Th>{t('preview')}</Table.Th>
                  <Table.Th>{t('status')}</Table.Th>
                  <Table.Th>{t('actions')}</Table.Th>
                </Table.Tr>
              </Table.Thead>
              <Table.Tbody>
                {list.map((asset, index) => (
                  <Table.Tr key={`${asset.assetId}-${index}`}>
                    <Table.Td>{asset.name ?? ''}</Table.Td>
                    <Table.Td>
                      <Badge variant="light">{asset.type ?? 'image'}</Badge>
                    </Table.Td>
                    <Table.Td>{shortId(asset.assetId)}</Table.Td>
                    <Table.Td>
                      {asset.url ? <OutsideLink href={asset.url}>{t('view')}</OutsideLink> : '—'}
                    </Table.Td>
                    <Table.Td>
                      <Badge
                        variant="light"
                        color={asset.status && AVAILABLE.has(asset.status) ? 'green' : 'gray'}
                      >
                        {asset.status ?? 'unknown'}
                      </Badge>
                    </Table.Td>
                    <Table.Td>
                      <Button size="xs" variant="light" onClick={() => setDetails(asset)}>
                        {t('details')}
                      </Button>
                    </Table.Td>
                  </Table.Tr>
                ))}
              </Table.Tbody>
            </Table>
          </ListStates>
        )}
      </Stack>
      <Modal
        opened={details !== null}
        onClose={() => setDetails(null)}
        title={details ? `${t('asset_details')}${shortId(details.assetId)}` : ''}
        size="lg"
        centered
        closeButtonProps={{ 'aria-label': t('close') }}
      >
        <Code block>{details ? JSON.stringify(details.raw, null, 2) : ''}</Code>
      </Modal>
    </Modal>
  );
}
