import { Alert, Button, Group, Paper, Skeleton, Stack, Table, Text, Title } from '@mantine/core';
import { useMutation, useQueryClient, type UseQueryResult } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { useAdsScope } from '../../scope';
import { groupToday, type TodayGroup } from './currency_groups';
import { requestTodayReports, TODAY_KEY, type TodayPerformance } from './dashboard_client';
import {
  importTime,
  percent,
  receivedKindsText,
  roasText,
  todayCount,
  todayMoney,
} from './dashboard_formats';
import { RetryButton } from './group_section';
import { MetricTiles, type Tile } from './metric_tiles';
import { shopMissing } from './shop_filter';

/** Today's provisional figures in each shop's own site day, per currency. */
export function TodayPanel({
  today,
  shop,
}: {
  today: UseQueryResult<TodayPerformance>;
  shop: string | null;
}) {
  const { t } = useTranslation('dashboard');
  const { scopedQueryKey } = useAdsScope();
  const queryClient = useQueryClient();
  const all = today.data?.accounts ?? [];
  const missing = today.isSuccess && shopMissing(all, shop);
  const request = useMutation({
    mutationFn: () => requestTodayReports(shop),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: scopedQueryKey(TODAY_KEY) }),
  });
  const accounts = shop ? all.filter((account) => account.accountId === shop) : all;

  let body;
  if (today.isPending) body = <Skeleton h={120} />;
  else if (today.isError && !today.data)
    body = (
      <Alert color="red">
        <Group justify="space-between">
          <Text size="sm">{t('today.failed')}</Text>
          <RetryButton onRetry={() => void today.refetch()} />
        </Group>
      </Alert>
    );
  else if (missing) body = <Alert color="yellow">{t('design.shopUnavailableNote')}</Alert>;
  else
    body = (
      <Stack gap="md">
        {groupToday(accounts).map((group) => (
          <TodayGroupBlock key={group.key} group={group} />
        ))}
      </Stack>
    );

  return (
    <Paper withBorder p="md" data-today-panel>
      <Stack gap="sm">
        <Group justify="space-between">
          <div>
            <Title order={4}>{t('today.title')}</Title>
            <Text size="xs" c="dimmed">
              {t('today.basis')}
            </Text>
          </div>
          <Button
            size="xs"
            variant="light"
            disabled={missing}
            loading={request.isPending}
            onClick={() => request.mutate()}
          >
            {t('today.request')}
          </Button>
        </Group>
        {body}
        <Text size="xs" c="dimmed">
          {t('today.delay')}
        </Text>
        {request.isSuccess && (
          <Text size="sm" c="teal">
            {t('today.queued')}
          </Text>
        )}
        {request.isError && (
          <Text size="sm" c="red">
            {t('today.requestFailed')}
          </Text>
        )}
        {accounts.length > 0 && !missing && <TodayDetails accounts={accounts} />}
      </Stack>
    </Paper>
  );
}

function TodayGroupBlock({ group }: { group: TodayGroup }) {
  const { t, i18n } = useTranslation('dashboard');
  const language = i18n.resolvedLanguage ?? i18n.language ?? 'en-US';
  const pending = t('today.pendingValue');
  const money = (value: number | null) => todayMoney(value, group.currency, language) ?? pending;
  const count = (value: number | null) => todayCount(value, language) ?? pending;
  const { figures, ratios } = group;
  const caption = [
    group.currency ?? t('design.unknownCurrency'),
    t('today.coverage', { count: group.available, total: group.members.length }),
    ...(group.complete ? [] : [t('today.partial')]),
  ].join(' · ');
  const tiles: Tile[] = [
    { key: 'spend', label: t('design.spend'), value: money(figures.spend), primary: true },
    { key: 'sales', label: t('design.sales'), value: money(figures.sales), primary: true },
    { key: 'acos', label: 'ACOS', value: percent(ratios.acos), primary: true },
    {
      key: 'cpc',
      label: t('design.cpc'),
      value: ratios.cpc === null ? '—' : money(ratios.cpc),
      primary: true,
    },
    { key: 'impressions', label: t('design.impressions'), value: count(figures.impressions) },
    { key: 'clicks', label: t('design.clicks'), value: count(figures.clicks) },
    { key: 'ctr', label: 'CTR', value: percent(ratios.ctr) },
    { key: 'orders', label: t('design.orders'), value: count(figures.orders) },
    { key: 'cvr', label: t('design.cvr'), value: percent(ratios.cvr) },
    { key: 'roas', label: 'ROAS', value: roasText(ratios.roas) },
  ].map((tile) => ({
    ...tile,
    hint:
      tile.key === 'cpc'
        ? t('design.cpcFormula')
        : tile.key === 'cvr'
          ? t('design.cvrFormula')
          : tile.label,
  }));
  return (
    <Stack gap="xs" data-today-group={group.key}>
      <Text size="sm" fw={600}>
        {caption}
      </Text>
      <MetricTiles tiles={tiles} />
    </Stack>
  );
}

function TodayDetails({ accounts }: { accounts: TodayPerformance['accounts'] }) {
  const { t, i18n } = useTranslation('dashboard');
  const language = i18n.resolvedLanguage ?? i18n.language ?? 'en-US';
  return (
    <Table aria-label={t('today.details')}>
      <Table.Thead>
        <Table.Tr>
          <Table.Th>{t('today.account')}</Table.Th>
          <Table.Th>{t('today.date')}</Table.Th>
          <Table.Th>{t('today.imported')}</Table.Th>
          <Table.Th>{t('today.coverageColumn')}</Table.Th>
          <Table.Th>{t('today.state')}</Table.Th>
        </Table.Tr>
      </Table.Thead>
      <Table.Tbody>
        {accounts.map((account) => (
          <Table.Tr key={account.accountId} data-today-row={account.accountId}>
            <Table.Td>{account.accountName}</Table.Td>
            <Table.Td>
              <Text size="sm">{account.siteDate ?? '—'}</Text>
              <Text size="xs" c="dimmed">
                {account.timezone ?? t('today.unknownTimezone')}
              </Text>
            </Table.Td>
            <Table.Td>{importTime(account.lastImportedAt, account.timezone, language)}</Table.Td>
            <Table.Td>{receivedKindsText(account.receivedKinds)}</Table.Td>
            <Table.Td data-cell="state">{t(`today.states.${account.status}`)}</Table.Td>
          </Table.Tr>
        ))}
      </Table.Tbody>
    </Table>
  );
}
