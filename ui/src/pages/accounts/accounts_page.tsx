import {
  ActionIcon,
  Alert,
  Button,
  CloseButton,
  Group,
  Pagination,
  Paper,
  Stack,
  Tabs,
  Text,
  TextInput,
  Title,
  Tooltip,
} from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { usePermissions } from '../../auth';
import { ScopeBar, useAdsScope, type AdAccount } from '../../scope';
import {
  ACCOUNTS_KEY,
  AUTH_STATUS_KEY,
  authorizationConfig,
  failureText,
  listAccounts,
  listShops,
  SHOPS_KEY,
} from './accounts_client';
import { DetailsDialog } from './details_dialog';
import { DisconnectDialog } from './disconnect_dialog';
import { ProgressDialog } from './progress_dialog';
import { ShopTable, type RowActions } from './shop_table';
import { filterRows, joinShops, pageOf, summaryOf, type ShopFilter } from './shop_rows';
import { useAuthorization, useRefreshAccounts } from './use_authorization';

const FILTERS: ShopFilter[] = ['all', 'pending', 'connected'];

interface AccountChoice {
  account: AdAccount;
  name: string;
}

/** The organisation's shops, their Amazon Ads connection, and the authorization that connects. */
export function AccountsPage() {
  const { t } = useTranslation(['accounts', 'nav']);
  const { canManage } = useAdsScope();
  const permissions = usePermissions();
  const refresh = useRefreshAccounts();
  const authorization = useAuthorization();
  const { task, running, busy, error } = authorization;

  const accounts = useQuery({ queryKey: ACCOUNTS_KEY, queryFn: listAccounts });
  const shops = useQuery({
    queryKey: SHOPS_KEY,
    queryFn: listShops,
    enabled: canManage,
    retry: false,
  });
  const config = useQuery({
    queryKey: AUTH_STATUS_KEY,
    queryFn: authorizationConfig,
    enabled: canManage,
    retry: false,
  });

  const [filter, setFilter] = useState<ShopFilter>('all');
  const [search, setSearch] = useState('');
  const [page, setPage] = useState(1);
  const [progressOpen, setProgressOpen] = useState(false);
  const [details, setDetails] = useState<AccountChoice | null>(null);
  const [disconnecting, setDisconnecting] = useState<AccountChoice | null>(null);

  const rows = useMemo(
    () => joinShops(shops.data ?? [], accounts.data ?? []),
    [shops.data, accounts.data],
  );
  const filtered = useMemo(() => filterRows(rows, filter, search), [rows, filter, search]);
  const shown = pageOf(filtered, page);
  const loading = shops.isPending || accounts.isPending;
  const summary = summaryOf(rows);
  const count = (value: number) => (loading ? '—' : String(value));

  const taskShop = task ? shops.data?.find((shop) => shop.id === task.shopId) : undefined;
  const taskShopName = taskShop?.shopName ?? t('list.shop');
  const configured = config.data?.configured === true;

  const actions: RowActions = {
    runningShopId: running && task ? task.shopId : null,
    startsBlocked: running || busy || !configured,
    disconnectBlocked: running || busy,
    canReadReports: permissions.has('ads:report:read'),
    onStart: (row, mode) => {
      setProgressOpen(true);
      void authorization.start(row.shop.id, mode);
    },
    onProgress: () => setProgressOpen(true),
    onDisconnect: (row, account) => setDisconnecting({ account, name: row.shop.shopName }),
    onDetails: (row, account) => setDetails({ account, name: row.shop.shopName }),
  };

  const messages: string[] = [];
  if (error && (!progressOpen || !task)) messages.push(error);
  for (const query of [shops, accounts, config]) {
    if (query.isError) messages.push(failureText(query.error));
  }
  if (config.data && !config.data.configured && config.data.message)
    messages.push(config.data.message);

  const anyFailed = shops.isError || accounts.isError;

  return (
    <Stack p="md" gap="md">
      {/* This is the page the connect button opens, so it has none. */}
      <ScopeBar showConnect={false} showReportingFilters={false} />
      <Group justify="space-between">
        <Title order={2}>{t('nav:items.adAccounts')}</Title>
        {canManage && (
          <Text size="sm" c="dimmed" data-testid="shop-summary">
            {t('list.shops')} {count(summary.shops)} · {t('list.connected')}{' '}
            {count(summary.connected)} · {t('list.pending')} {count(summary.pending)}
          </Text>
        )}
      </Group>
      {messages.map((message, index) => (
        <Alert key={`${index}-${message}`} color="red" role="alert">
          {message}
        </Alert>
      ))}
      {task && !progressOpen && (
        <Paper withBorder p="xs" role="status">
          <Group justify="space-between">
            <Text size="sm">
              {taskShopName} · {t(`unified.status.${task.status}`)}
            </Text>
            <Button size="xs" variant="light" onClick={() => setProgressOpen(true)}>
              {t('list.progress')}
            </Button>
          </Group>
        </Paper>
      )}
      {canManage ? (
        <Stack gap="sm">
          <Group justify="space-between" align="flex-end">
            <Tabs
              value={filter}
              onChange={(value) => {
                setFilter((value as ShopFilter | null) ?? 'all');
                setPage(1);
              }}
            >
              <Tabs.List aria-label={t('list.filter')}>
                {FILTERS.map((key) => (
                  <Tabs.Tab key={key} value={key}>
                    {t(`list.${key}`)}
                  </Tabs.Tab>
                ))}
              </Tabs.List>
            </Tabs>
            <Group gap="xs">
              <TextInput
                aria-label={t('list.search')}
                placeholder={t('list.searchPlaceholder')}
                value={search}
                onChange={(event) => {
                  setSearch(event.currentTarget.value);
                  setPage(1);
                }}
                rightSection={
                  search ? (
                    <CloseButton
                      size="sm"
                      aria-label={t('unified.close')}
                      onClick={() => {
                        setSearch('');
                        setPage(1);
                      }}
                    />
                  ) : null
                }
                w={280}
              />
              <Tooltip label={t('list.refresh')}>
                <ActionIcon
                  variant="default"
                  size="lg"
                  aria-label={t('list.refresh')}
                  onClick={() => void refresh()}
                >
                  ↻
                </ActionIcon>
              </Tooltip>
            </Group>
          </Group>
          {shown.rows.length > 0 ? (
            <ShopTable rows={shown.rows} actions={actions} />
          ) : (
            !loading && (
              <Text size="sm" c="dimmed" ta="center" py="lg">
                {anyFailed ? t('list.loadFailed') : t('list.empty')}
              </Text>
            )
          )}
          <Group justify="space-between">
            <Text size="sm">{t('list.total', { count: filtered.length })}</Text>
            <Pagination
              total={shown.pages}
              value={shown.page}
              onChange={setPage}
              aria-label={t('list.pagination')}
              size="sm"
            />
          </Group>
        </Stack>
      ) : (
        <Stack gap="sm">
          <Alert color="gray">{t('unified.noPermission')}</Alert>
          <Group gap="xs">
            {(accounts.data ?? []).map((account) => {
              const name = account.accountName || String(account.id);
              return (
                <Button
                  key={String(account.id)}
                  variant="default"
                  onClick={() => setDetails({ account, name })}
                >
                  {name}
                </Button>
              );
            })}
          </Group>
        </Stack>
      )}
      <ProgressDialog
        opened={progressOpen && task !== null}
        shopName={taskShopName}
        authorization={authorization}
        onRestart={(ended) => void authorization.start(ended.shopId, ended.mode)}
        onClose={() => setProgressOpen(false)}
      />
      <DetailsDialog
        account={details?.account ?? null}
        name={details?.name ?? ''}
        onClose={() => setDetails(null)}
      />
      <DisconnectDialog
        account={disconnecting?.account ?? null}
        name={disconnecting?.name ?? ''}
        onDone={() => {
          setDisconnecting(null);
          setDetails(null);
        }}
        onClose={() => setDisconnecting(null)}
      />
    </Stack>
  );
}

export default AccountsPage;
