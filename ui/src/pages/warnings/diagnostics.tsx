import { Stack, Tabs, Text, Title } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { CpcCurve } from './cpc_curve';
import { ReminderRules } from './reminder_rules';
import { SummaryCards } from './summary_cards';
import { ThresholdConfig } from './threshold_config';
import { TopPerformers } from './top_performers';
import { WarningTab } from './warning_tab';

/** The organisation-wide diagnostics: summary figures, then one tab per tool. */
export function Diagnostics() {
  const { t } = useTranslation('warning');
  return (
    <Stack gap="md">
      <div>
        <Title order={4}>{t('page.title')}</Title>
        <Text size="sm" c="dimmed">
          {t('page.subtitle')}
        </Text>
      </div>
      <SummaryCards />
      <Tabs defaultValue="rules" keepMounted={false}>
        <Tabs.List aria-label="warnings-tabs">
          <Tabs.Tab value="rules">{t('tabs.rules')}</Tabs.Tab>
          <Tabs.Tab value="keyword">{t('tabs.keyword')}</Tabs.Tab>
          <Tabs.Tab value="product">{t('tabs.product')}</Tabs.Tab>
          <Tabs.Tab value="topn">{t('tabs.topn')}</Tabs.Tab>
          <Tabs.Tab value="cpc">{t('tabs.cpc')}</Tabs.Tab>
          <Tabs.Tab value="config">{t('tabs.config')}</Tabs.Tab>
        </Tabs.List>
        <Tabs.Panel value="rules" pt="md">
          <ReminderRules />
        </Tabs.Panel>
        <Tabs.Panel value="keyword" pt="md">
          <WarningTab kind="keyword" />
        </Tabs.Panel>
        <Tabs.Panel value="product" pt="md">
          <WarningTab kind="product" />
        </Tabs.Panel>
        <Tabs.Panel value="topn" pt="md">
          <TopPerformers />
        </Tabs.Panel>
        <Tabs.Panel value="cpc" pt="md">
          <CpcCurve />
        </Tabs.Panel>
        <Tabs.Panel value="config" pt="md">
          <ThresholdConfig />
        </Tabs.Panel>
      </Tabs>
    </Stack>
  );
}
