import { Button, Group, Stack, Tabs, Text, Title } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { useSearchParams } from 'react-router';
import { usePageNavigation } from '../../scope';
import { readDashboardParams, withShop, type DashboardView } from './dashboard_params';
import { MonitorView } from './monitor_view';
import { PerformanceView, type DashboardControls } from './performance_view';

const ACCOUNTS_PAGE = '/ad-accounts';

/**
 * The first tab: every authorized account's advertising, per currency, and today's monitoring.
 * `viewKey` names the query parameter of the chosen view, for a page that embeds this one and
 * uses "view" itself.
 */
export function DashboardPage({ viewKey = 'view' }: { viewKey?: string }) {
  const { t } = useTranslation('dashboard');
  const [query, setQuery] = useSearchParams();
  const navigation = usePageNavigation();
  const params = readDashboardParams(query, new Date(), viewKey);
  const controls: DashboardControls = {
    params,
    setParams: (patch) =>
      setQuery((current) => {
        const next = new URLSearchParams(current);
        for (const [name, value] of Object.entries(patch)) {
          if (value) next.set(name, value);
          else next.delete(name);
        }
        return next;
      }),
    setShop: (accountId) => setQuery((current) => withShop(current, accountId)),
  };
  const chooseView = (view: string | null) =>
    setQuery((current) => {
      const next = new URLSearchParams(current);
      next.set(viewKey, (view as DashboardView | null) ?? 'performance');
      return next;
    });

  return (
    <Stack p="md" gap="md">
      <Group justify="space-between">
        <div>
          <Title order={2}>{t('design.title')}</Title>
          <Text size="sm" c="dimmed">
            {params.overviewAccountId ? t('design.selectedShopScope') : t('design.allAuthorized')}
          </Text>
        </div>
        <Button variant="default" onClick={() => navigation.openInThisTab(ACCOUNTS_PAGE)}>
          {t('design.manageAccounts')}
        </Button>
      </Group>
      <Tabs value={params.view} onChange={chooseView} keepMounted={false}>
        <Tabs.List aria-label={t('monitor.views')}>
          <Tabs.Tab value="performance">{t('monitor.performance')}</Tabs.Tab>
          <Tabs.Tab value="monitor">{t('monitor.today')}</Tabs.Tab>
        </Tabs.List>
        <Tabs.Panel value="performance" pt="md">
          <PerformanceView {...controls} />
        </Tabs.Panel>
        <Tabs.Panel value="monitor" pt="md">
          <MonitorView {...controls} />
        </Tabs.Panel>
      </Tabs>
    </Stack>
  );
}

export default DashboardPage;
