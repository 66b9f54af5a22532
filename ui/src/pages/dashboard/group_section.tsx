import {
  ActionIcon,
  Button,
  Group,
  Paper,
  Popover,
  Progress,
  SegmentedControl,
  Stack,
  Text,
  Title,
  UnstyledButton,
} from '@mantine/core';
import { IconHelp } from '@tabler/icons-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { LineChart } from '../../components/line_chart';
import { groupComplete, hasSeries, perClick, type CurrencyGroup } from './currency_groups';
import { countText, groupMoney, percent, roasText } from './dashboard_formats';
import type { Period } from './dashboard_client';
import { FocusCampaigns } from './focus_campaigns';
import { MetricTiles, type Tile } from './metric_tiles';

type Lens = 'performance' | 'efficiency';

export interface GroupSectionProps {
  group: CurrencyGroup;
  period: Period;
  onChooseShop: (accountId: string) => void;
}

/** One currency's figures: never added to another currency's. */
export function GroupSection({ group, period, onChooseShop }: GroupSectionProps) {
  const { t, i18n } = useTranslation('dashboard');
  const language = i18n.resolvedLanguage ?? i18n.language ?? 'en-US';
  const [lens, setLens] = useState<Lens>('performance');
  const money = (value: number | null) => groupMoney(value, group.currency, language);
  const anySeries = group.members.some(hasSeries);
  const missing = group.members.filter((member) => !hasSeries(member));
  const { totals } = group;
  const { cpc, cvr } = perClick(totals, groupComplete(group));
  const shown = <T,>(value: T) => (anySeries ? value : null);
  const periodText = `${period.from} — ${period.to}`;
  const tiles: Tile[] = [
    { key: 'spend', label: t('design.spend'), value: money(shown(totals.spend)), primary: true },
    { key: 'sales', label: t('design.sales'), value: money(shown(totals.sales)), primary: true },
    { key: 'acos', label: 'ACOS', value: percent(totals.acos), primary: true },
    { key: 'cpc', label: t('design.cpc'), value: money(cpc), primary: true },
    {
      key: 'impressions',
      label: t('design.impressions'),
      value: countText(shown(totals.impressions), language),
    },
    { key: 'clicks', label: t('design.clicks'), value: countText(shown(totals.clicks), language) },
    { key: 'ctr', label: 'CTR', value: percent(totals.ctr) },
    { key: 'orders', label: t('design.orders'), value: countText(shown(totals.orders), language) },
    { key: 'cvr', label: t('design.cvr'), value: percent(cvr) },
    { key: 'roas', label: 'ROAS', value: roasText(totals.roas) },
  ].map((tile) => ({
    ...tile,
    hint:
      tile.key === 'cpc'
        ? t('design.cpcFormula')
        : tile.key === 'cvr'
          ? t('design.cvrFormula')
          : periodText,
  }));

  const chartRows = group.series.map((point) => ({
    day: point.date.slice(5, 10),
    spend: point.spend,
    sales: point.sales,
    acos: point.acos === null ? null : point.acos * 100,
    ctr: point.ctr === null ? null : point.ctr * 100,
  }));
  const currencyLabel = group.currency ?? t('design.unknownCurrency');
  const shares = [...group.members].sort((a, b) => (b.summary.spend ?? 0) - (a.summary.spend ?? 0));

  return (
    <Paper withBorder p="md" data-currency-group={group.key}>
      <Stack gap="md">
        <Group gap="xs">
          <Title order={4}>{currencyLabel}</Title>
          <Text c="dimmed" size="sm">
            {t('design.accountCount', { count: group.members.length })}
          </Text>
          <Popover width={280} withArrow>
            <Popover.Target>
              <ActionIcon variant="subtle" size="sm" aria-label={t('design.currencyNote')}>
                <IconHelp size={16} />
              </ActionIcon>
            </Popover.Target>
            <Popover.Dropdown>
              <Text size="sm">{t('design.currencyNote')}</Text>
            </Popover.Dropdown>
          </Popover>
        </Group>
        {missing.length > 0 && (
          <Text size="sm" c="orange" role="note">
            {t('design.missingShopReports', {
              shops: missing.map((member) => member.accountName).join('、'),
            })}
          </Text>
        )}
        <MetricTiles tiles={tiles} />
        <Stack gap="xs">
          <Group justify="space-between">
            <Text fw={600}>{t('design.trend')}</Text>
            <SegmentedControl
              size="xs"
              aria-label={t('design.lens')}
              value={lens}
              onChange={(next) => setLens(next as Lens)}
              data={[
                { value: 'performance', label: t('design.performance') },
                { value: 'efficiency', label: t('design.efficiency') },
              ]}
            />
          </Group>
          <LineChart
            data={chartRows}
            xKey="day"
            height={236}
            label={lens === 'performance' ? t('design.performance') : t('design.efficiency')}
            emptyText={t('design.noReports')}
            valueAxisName={lens === 'performance' ? (group.currency ?? '—') : '%'}
            formatValue={lens === 'performance' ? undefined : (value) => `${value.toFixed(0)}%`}
            formatTooltipValue={lens === 'performance' ? money : (value) => percent(value / 100)}
            series={
              lens === 'performance'
                ? [
                    {
                      key: 'sales',
                      label: t('design.sales'),
                      color: 'var(--mantine-color-teal-6)',
                    },
                    {
                      key: 'spend',
                      label: t('design.spend'),
                      color: 'var(--mantine-color-blue-6)',
                    },
                  ]
                : [
                    { key: 'acos', label: 'ACOS', color: 'var(--mantine-color-orange-6)' },
                    { key: 'ctr', label: 'CTR', color: 'var(--mantine-color-violet-6)' },
                  ]
            }
          />
        </Stack>
        <Stack gap={4}>
          <Text fw={600}>{t('design.shopContribution')}</Text>
          <Text size="xs" c="dimmed">
            {t('design.spendShare')}
          </Text>
          {shares.map((member) => {
            const withSeries = hasSeries(member);
            const share =
              withSeries && totals.spend > 0
                ? Math.min(100, ((member.summary.spend ?? 0) / totals.spend) * 100)
                : null;
            return (
              <UnstyledButton
                key={member.accountId}
                onClick={() => onChooseShop(member.accountId)}
                data-shop-share={member.accountId}
              >
                <Group justify="space-between" gap="xs">
                  <Text size="sm">{member.accountName}</Text>
                  <Text size="sm" fw={600}>
                    {money(withSeries ? member.summary.spend : null)}
                  </Text>
                </Group>
                {share !== null && <Progress value={share} size="sm" />}
                <Text size="xs" c="dimmed">
                  {t('design.sales')} {money(withSeries ? member.summary.sales : null)}
                </Text>
              </UnstyledButton>
            );
          })}
        </Stack>
        {group.focus.length > 0 && <FocusCampaigns group={group} period={period} money={money} />}
      </Stack>
    </Paper>
  );
}

export function RetryButton({ onRetry }: { onRetry: () => void }) {
  const { t } = useTranslation('dashboard');
  return (
    <Button variant="light" size="xs" onClick={onRetry}>
      {t('design.retry')}
    </Button>
  );
}
