import { Alert, Button, Group, Paper, Skeleton, Stack, Text, Title } from '@mantine/core';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { usePermissions } from '../../auth';
import { useAdsScope, usePageNavigation, usePolling } from '../../scope';
import { BudgetSections } from './budget_sections';
import {
  BUDGETS_KEY,
  fetchBudgetMonitor,
  fetchTodayPerformance,
  TODAY_KEY,
  type BudgetMonitor,
  type TodayPerformance,
} from './dashboard_client';
import { FirstUsePanel } from './first_use_panel';
import { RetryButton } from './group_section';
import type { DashboardControls } from './performance_view';
import { ShopFilter, shopMissing } from './shop_filter';
import { TodayPanel } from './today_panel';

const POLL_MS = 60_000;
const ACCOUNTS_PAGE = '/ad-accounts';
const PLACEHOLDERS = 2;

/** Today's figures, budget state, delivery blocks and each shop's collection health. */
export function MonitorView({ params, setShop }: DashboardControls) {
  const { t } = useTranslation('dashboard');
  const { scopedQueryKey } = useAdsScope();
  const queryClient = useQueryClient();
  const navigation = usePageNavigation();
  const canReadReports = usePermissions().has('ads:report:read');
  const todayPolling = usePolling<TodayPerformance>({ intervalMs: POLL_MS });
  const budgetPolling = usePolling<BudgetMonitor>({ intervalMs: POLL_MS });
  const today = useQuery({
    queryKey: scopedQueryKey(TODAY_KEY),
    queryFn: fetchTodayPerformance,
    enabled: canReadReports,
    ...todayPolling,
  });
  const budgets = useQuery({
    queryKey: scopedQueryKey(BUDGETS_KEY),
    queryFn: fetchBudgetMonitor,
    ...budgetPolling,
  });
  const refresh = () => {
    void budgets.refetch();
    void queryClient.invalidateQueries({ queryKey: scopedQueryKey(TODAY_KEY) });
  };
  const shop = params.overviewAccountId;
  const todayPanel = canReadReports ? <TodayPanel today={today} shop={shop} /> : null;

  if (budgets.isPending) {
    return (
      <Stack gap="md">
        {todayPanel}
        {Array.from({ length: PLACEHOLDERS }, (_, index) => (
          <Skeleton key={index} h={120} aria-label={t('monitor.loading')} />
        ))}
      </Stack>
    );
  }
  if (budgets.isError && !budgets.data) {
    return (
      <Stack gap="md">
        {todayPanel}
        <Paper withBorder p="md">
          <Title order={5}>{t('monitor.loadFailed')}</Title>
          <Text size="sm" c="dimmed" mb="xs">
            {t('monitor.failedNote')}
          </Text>
          <RetryButton onRetry={refresh} />
        </Paper>
      </Stack>
    );
  }
  const all = budgets.data?.accounts ?? [];
  const accounts = shop ? all.filter((account) => account.accountId === shop) : all;
  return (
    <Stack gap="md">
      <Group justify="space-between" align="flex-end">
        <ShopFilter
          shops={all.map((account) => ({ accountId: account.accountId, name: account.shopName }))}
          value={shop}
          onChange={setShop}
        />
        <Group gap="xs" align="flex-end">
          <div>
            <Text fw={600}>{t('monitor.today')}</Text>
            <Text size="xs" c="dimmed">
              {t('monitor.siteDay')}
            </Text>
          </div>
          <Button size="xs" variant="default" onClick={refresh} loading={budgets.isFetching}>
            {t('design.refresh')}
          </Button>
        </Group>
      </Group>
      {budgets.isRefetchError && <Alert color="orange">{t('monitor.refreshFailed')}</Alert>}
      {todayPanel}
      {shopMissing(all, shop) ? (
        <Alert color="yellow">{t('design.shopUnavailableNote')}</Alert>
      ) : all.length > 0 ? (
        <BudgetSections accounts={accounts} filtered={shop !== null} />
      ) : (
        <FirstUsePanel onConnect={() => navigation.openInThisTab(ACCOUNTS_PAGE)} />
      )}
    </Stack>
  );
}
