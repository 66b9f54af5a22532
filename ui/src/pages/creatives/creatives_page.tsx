import { Alert, Button, Group, Skeleton, Stack, Tabs, Text, TextInput, Title } from '@mantine/core';
import { notifications } from '@mantine/notifications';
import { useInfiniteQuery, useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { errorText, type TransferFunction } from '../../api';
import { usePermissions } from '../../auth';
import { ConfirmDialog } from '../../components/confirm_dialog';
import { LoadFailed } from '../../components/load_failed';
import { ScopeBar, useAdsScope, usePageNavigation } from '../../scope';
import {
  creativeChanges,
  visibleRows,
  type AssetRow,
  type AssetView,
  type CreativeForm,
} from './asset_rows';
import { AssetGallery, AssetList } from './asset_views';
import {
  deleteCreative,
  fetchLocalCreatives,
  fetchPlatformPage,
  nextCursor,
  updateCreative,
} from './creatives_client';
import { EditDialog } from './edit_dialog';
import { UploadDialog } from './upload_dialog';

const ACCOUNTS_PAGE = '/ad-accounts';
export const ASSET_READ = 'ads:asset:read';
export const ASSET_MANAGE = 'ads:asset:manage';
export const CREATIVE_MANAGE = 'ads:creative:manage';

const VIEWS: { value: AssetView; label: string }[] = [
  { value: 'image', label: 'images' },
  { value: 'video', label: 'videos' },
  { value: 'list', label: 'list' },
];

export interface CreativesPageProps {
  /** How uploaded files travel; tests hand in their own. */
  transfer?: TransferFunction;
}

/** The account's local creative records and its Amazon asset library, with uploads. */
export default function CreativesPage({ transfer }: CreativesPageProps) {
  const { t } = useTranslation(['ui', 'creative']);
  const { scope, scopedQueryKey, isScopeReady } = useAdsScope();
  const navigation = usePageNavigation();
  const permissions = usePermissions();
  const queryClient = useQueryClient();
  const accountId = scope.adAccountId;
  const ready = isScopeReady && accountId !== null;
  const canManageCreatives = permissions.has(CREATIVE_MANAGE);

  const local = useQuery({
    queryKey: scopedQueryKey('ad-creatives'),
    queryFn: () => fetchLocalCreatives(accountId ?? ''),
    enabled: ready,
  });
  const platform = useInfiniteQuery({
    queryKey: scopedQueryKey('platform-assets'),
    queryFn: ({ pageParam }) => fetchPlatformPage(accountId ?? '', pageParam),
    initialPageParam: null as string | null,
    getNextPageParam: (_last, pages) => nextCursor(pages) ?? undefined,
    enabled: ready && permissions.has(ASSET_READ),
  });

  const [view, setView] = useState<AssetView>('image');
  const [search, setSearch] = useState('');
  const [uploading, setUploading] = useState(false);
  const [editing, setEditing] = useState<AssetRow | null>(null);
  const [deleting, setDeleting] = useState<AssetRow | null>(null);

  const reload = () => {
    void queryClient.invalidateQueries({ queryKey: scopedQueryKey('ad-creatives') });
    void queryClient.invalidateQueries({ queryKey: scopedQueryKey('platform-assets') });
  };
  const reloadLocal = () =>
    void queryClient.invalidateQueries({ queryKey: scopedQueryKey('ad-creatives') });

  const save = useMutation({
    mutationFn: ({ id, changes }: { id: string; changes: Record<string, unknown> }) =>
      updateCreative(id, changes),
    onSuccess: () => {
      notifications.show({ color: 'green', message: t('creative:toast.saved') });
      reloadLocal();
      setEditing(null);
    },
    onError: (error) =>
      notifications.show({
        color: 'red',
        message: errorText(error) || t('creative:toast.saveFailed'),
      }),
  });
  const remove = useMutation({
    mutationFn: deleteCreative,
    onSuccess: () => {
      notifications.show({ color: 'green', message: t('creative:toast.deleted') });
      setDeleting(null);
      reloadLocal();
    },
    onError: (error) =>
      notifications.show({
        color: 'red',
        message: errorText(error) || t('creative:toast.deleteFailed'),
      }),
  });

  const platformRows = platform.data?.pages.flatMap((page) => page.rows) ?? [];
  const rows = visibleRows(local.data ?? [], platformRows, view, search);
  const views = {
    rows,
    canManage: canManageCreatives,
    onEdit: setEditing,
    onDelete: setDeleting,
  };

  return (
    <Stack p="md" gap="md">
      <Group justify="space-between">
        <Title order={3}>{t('asset_library')}</Title>
        <Button
          disabled={!ready || !permissions.has(ASSET_MANAGE)}
          onClick={() => setUploading(true)}
        >
          {t('upload_asset')}
        </Button>
      </Group>
      <ScopeBar
        showReportingFilters={false}
        onConnect={() => navigation.openInThisTab(ACCOUNTS_PAGE)}
      />
      {!ready ? (
        <Text size="sm" c="dimmed">
          {t('select_an_account_and_marketplace_to_view_assets')}
        </Text>
      ) : (
        <Stack gap="sm">
          <Tabs value={view} onChange={(value) => setView((value as AssetView | null) ?? 'image')}>
            <Tabs.List aria-label={t('asset_views')}>
              {VIEWS.map(({ value, label }) => (
                <Tabs.Tab key={value} value={value}>
                  {t(label)}
                </Tabs.Tab>
              ))}
            </Tabs.List>
          </Tabs>
          <Group gap="sm">
            <TextInput
              aria-label={t('search_assets')}
              placeholder={t('search_asset_id_type_or_status')}
              value={search}
              onChange={(event) => setSearch(event.currentTarget.value)}
            />
            <Button variant="default" onClick={reload}>
              {t('refresh')}
            </Button>
            <Text size="sm" c="dimmed" role="status">
              {`${rows.length}${t('items')}`}
            </Text>
          </Group>
          {platform.isError && (
            <Alert color="yellow" variant="light">
              <Stack gap="xs" align="flex-start">
                <Text size="sm">
                  {t('could_not_load_platform_assets_local_drafts_remain_available')}
                </Text>
                <Button size="xs" variant="light" onClick={() => void platform.refetch()}>
                  {t('retry_platform_query')}
                </Button>
              </Stack>
            </Alert>
          )}
          {local.isError ? (
            <LoadFailed
              message={t('could_not_load_assets')}
              retryLabel={t('retry')}
              onRetry={() => void local.refetch()}
            />
          ) : local.isPending ? (
            <Skeleton h={160} />
          ) : rows.length === 0 ? (
            <Text size="sm" c="dimmed">
              {t('no_assets_match_these_filters')}
            </Text>
          ) : view === 'list' ? (
            <AssetList {...views} timeZone={scope.timezone} />
          ) : (
            <AssetGallery {...views} />
          )}
          {platform.hasNextPage && !platform.isError && (
            <Group>
              <Button
                variant="light"
                loading={platform.isFetchingNextPage}
                onClick={() => void platform.fetchNextPage()}
              >
                {t('load_more_platform_assets')}
              </Button>
            </Group>
          )}
        </Stack>
      )}
      <UploadDialog
        opened={uploading}
        transfer={transfer}
        onClose={() => {
          setUploading(false);
          reload();
        }}
      />
      {editing && (
        <EditDialog
          record={editing}
          busy={save.isPending}
          onCancel={() => setEditing(null)}
          onSave={(form: CreativeForm) =>
            save.mutate({ id: editing.id, changes: creativeChanges(editing, form) })
          }
        />
      )}
      <ConfirmDialog
        opened={deleting !== null}
        title={t('delete_local_asset_draft')}
        danger
        busy={remove.isPending}
        confirmDisabled={Boolean(deleting?.amazonCreativeId)}
        cancelLabel={t('cancel')}
        confirmLabel={t('confirm_deletion')}
        onClose={() => setDeleting(null)}
        onConfirm={() => deleting && remove.mutate(deleting.id)}
      >
        <Text size="sm">
          {t(
            'this_permanently_deletes_the_local_asset_record_platform_creatives_and_media_files_ar',
          )}
        </Text>
      </ConfirmDialog>
    </Stack>
  );
}
