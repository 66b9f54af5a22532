import {
  Alert,
  Anchor,
  Button,
  Group,
  Menu,
  Paper,
  SimpleGrid,
  Skeleton,
  Stack,
  Table,
  Text,
  Title,
} from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { ATTRIBUTION_WINDOWS, ScopeDateRange, useAdsScope, usePageNavigation } from '../../scope';
import { groupByCurrency, hasSeries, perClick } from './currency_groups';
import { fetchOverview, OVERVIEW_KEY, type OverviewAccount, type Period } from './dashboard_client';
import { accountMoney, countText } from './dashboard_formats';
import { DASHBOARD_ZONE, isValidPeriod, type DashboardParams } from './dashboard_params';
import { FirstUsePanel } from './first_use_panel';
import { GroupSection, RetryButton } from './group_section';
import { ShopFilter, shopMissing } from './shop_filter';

const ACCOUNTS_PAGE = '/ad-accounts';
const PLACEHOLDER_TILES = 6;

export interface DashboardControls {
  params: DashboardParams;
  setParams: (patch: Record<string, string | null>) => void;
  setShop: (accountId: string | null) => void;
}

/** Period totals per currency, the trend, shop shares, focus campaigns and the account table. */
export function PerformanceView({ params, setParams, setShop }: DashboardControls) {
  const { t, i18n } = useTranslation('dashboard');
  const language = i18n.resolvedLanguage ?? i18n.language ?? 'en-US';
  const { scopedQueryKey } = useAdsScope();
  const navigation = usePageNavigation();
  const valid = isValidPeriod(params);
  const period = {
    from: params.from,
    to: params.to,
    attributionWindow: params.attributionWindow,
  } as Period;
  const overview = useQuery({
    queryKey: scopedQueryKey(OVERVIEW_KEY, [period.from, period.to, period.attributionWindow]),
    queryFn: () => fetchOverview(period),
    enabled: valid,
  });
  const accounts = overview.data?.accounts ?? [];
  const filtered = params.overviewAccountId
    ? accounts.filter((account) => account.accountId === params.overviewAccountId)
    : accounts;
  const unsupported = filtered.some((account) => account.summary.sales === null);
  const groups = groupByCurrency(filtered);

  const commands = (
    <Group gap="xs" align="flex-end">
      <Button size="xs" variant="default" onClick={() => void overview.refetch()} disabled={!valid}>
        {t('design.refresh')}
      </Button>
      <ShopFilter
        shops={accounts.map((account) => ({
          accountId: account.accountId,
          name: account.accountName,
        }))}
        value={params.overviewAccountId}
        onChange={setShop}
      />
      <ScopeDateRange
        range={{ from: params.from, to: params.to }}
        timeZone={DASHBOARD_ZONE}
        onChange={(range) => setParams({ from: range.from, to: range.to })}
      />
      <Menu>
        <Menu.Target>
          <Button size="xs" variant="default" aria-label={t('design.statisticalBasis')}>
            {`${t('design.statisticalBasis')}: ${params.attributionWindow}`}
          </Button>
        </Menu.Target>
        <Menu.Dropdown>
          <Menu.Label>{t('design.attribution')}</Menu.Label>
          {ATTRIBUTION_WINDOWS.map((window) => (
            <Menu.Item key={window} onClick={() => setParams({ attributionWindow: window })}>
              {t('design.attributionDays', { days: window.replace('d', '') })}
            </Menu.Item>
          ))}
        </Menu.Dropdown>
      </Menu>
    </Group>
  );

  let body;
  if (!valid) {
    body = <Alert color="yellow">{t('design.invalidRange')}</Alert>;
  } else if (overview.isPending) {
    body = (
      <SimpleGrid cols={{ base: 2, sm: 3 }} aria-label={t('design.loading')} aria-busy>
        {Array.from({ length: PLACEHOLDER_TILES }, (_, index) => (
          <Skeleton key={index} h={72} />
        ))}
      </SimpleGrid>
    );
  } else if (overview.isError) {
    body = (
      <Alert color="red">
        <Group justify="space-between">
          <Text size="sm">{t('states.loadFailed')}</Text>
          <RetryButton onRetry={() => void overview.refetch()} />
        </Group>
      </Alert>
    );
  } else if (shopMissing(accounts, params.overviewAccountId)) {
    body = <Alert color="yellow">{t('design.shopUnavailableNote')}</Alert>;
  } else if (groups.length > 0) {
    body = (
      <Stack gap="md">
        {groups.map((group) => (
          <GroupSection
            key={`${group.key}|${params.overviewAccountId ?? ''}`}
            group={group}
            period={period}
            onChooseShop={setShop}
          />
        ))}
        <AccountSummary accounts={filtered} period={period} language={language} />
      </Stack>
    );
  } else {
    body = <FirstUsePanel onConnect={() => navigation.openInThisTab(ACCOUNTS_PAGE)} />;
  }

  return (
    <Stack gap="md">
      {commands}
      {valid && unsupported && (
        <Alert color="yellow" role="note">
          {t('design.unsupportedAttribution')}
        </Alert>
      )}
      {body}
    </Stack>
  );
}

function AccountSummary({
  accounts,
  period,
  language,
}: {
  accounts: OverviewAccount[];
  period: Period;
  language: string;
}) {
  const { t } = useTranslation('dashboard');
  const navigation = usePageNavigation();
  const linkOf = (account: OverviewAccount) => {
    const query = new URLSearchParams({ adAccountId: account.accountId });
    if (account.profileId) query.set('profileId', account.profileId);
    query.set('from', period.from);
    query.set('to', period.to);
    query.set('attributionWindow', period.attributionWindow);
    return `/sp?${query.toString()}`;
  };
  return (
    <Paper withBorder p="md">
      <Title order={4} mb="xs">
        {t('design.accountSummary')}
      </Title>
      <Table aria-label={t('design.accountSummary')}>
        <Table.Thead>
          <Table.Tr>
            <Table.Th>{t('design.account')}</Table.Th>
            <Table.Th>{t('design.spend')}</Table.Th>
            <Table.Th>{t('design.clicks')}</Table.Th>
            <Table.Th>{t('design.cpc')}</Table.Th>
            <Table.Th>{t('design.sales')}</Table.Th>
            <Table.Th>{t('design.orders')}</Table.Th>
            <Table.Th>{t('design.timezone')}</Table.Th>
          </Table.Tr>
        </Table.Thead>
        <Table.Tbody>
          {accounts.map((account) => {
            const withSeries = hasSeries(account);
            const s = account.summary;
            const money = (value: number | null) =>
              accountMoney(withSeries ? value : null, account.currency, language);
            const { cpc } = perClick(s, withSeries);
            const href = linkOf(account);
            return (
              <Table.Tr key={account.accountId} data-account-row={account.accountId}>
                <Table.Td>
                  <Anchor
                    href={navigation.hrefOf(href)}
                    onClick={(event) => {
                      event.preventDefault();
                      navigation.openInThisTab(href);
                    }}
                  >
                    {account.accountName}
                  </Anchor>
                </Table.Td>
                <Table.Td data-cell="spend">{money(s.spend)}</Table.Td>
                <Table.Td>{countText(withSeries ? s.clicks : null, language)}</Table.Td>
                <Table.Td>{accountMoney(cpc, account.currency, language)}</Table.Td>
                <Table.Td data-cell="sales">{money(s.sales)}</Table.Td>
                <Table.Td>{countText(withSeries ? s.orders : null, language)}</Table.Td>
                <Table.Td>{account.timezone ?? '—'}</Table.Td>
              </Table.Tr>
            );
          })}
        </Table.Tbody>
      </Table>
    </Paper>
  );
}
