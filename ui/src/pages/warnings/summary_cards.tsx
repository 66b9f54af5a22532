import { Card, Drawer, SimpleGrid, Text, Textarea, UnstyledButton } from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { addDays, UNAVAILABLE } from '../../i18n';
import {
  fetchAccountGroups,
  fetchEnabledCampaigns,
  fetchIndicatorDetail,
  fetchProductSpend,
  fetchProfiles,
  fetchSpCampaignTotal,
  indicatorPayload,
  type IndicatorSource,
} from './warnings_client';

const count = (value: number | undefined) => (value === undefined ? UNAVAILABLE : String(value));
/** Spend as "$" and whole units: 1234.56 shows as $1235. */
export const spendText = (value: number | undefined) =>
  value === undefined ? UNAVAILABLE : `$${value.toFixed(0)}`;

// The service's dates are UTC calendar days.
const utcToday = () => new Date().toISOString().slice(0, 10);

interface Opened {
  label: string;
  source: IndicatorSource;
}

/** The five organisation figures; the last two open their indicator detail. */
export function SummaryCards() {
  const { t } = useTranslation('warning');
  const [opened, setOpened] = useState<Opened | null>(null);
  const end = utcToday();
  const begin = addDays(end, -7);
  const groups = useQuery({ queryKey: ['warnings-group'], queryFn: fetchAccountGroups });
  const profiles = useQuery({
    queryKey: ['ads-all-profiles-for-warnings'],
    queryFn: fetchProfiles,
  });
  const enabled = useQuery({
    queryKey: ['warnings-enabled-by-type'],
    queryFn: fetchEnabledCampaigns,
  });
  const sp = useQuery({ queryKey: ['warnings-sum-by-type-sp'], queryFn: fetchSpCampaignTotal });
  const spend = useQuery({
    queryKey: ['warnings-sum-product', begin, end],
    queryFn: () => fetchProductSpend(begin, end),
  });
  const payload = opened ? indicatorPayload(opened.source) : '';
  const detail = useQuery({
    queryKey: ['warnings-indicator-detail-view', payload],
    queryFn: () => fetchIndicatorDetail(payload),
    enabled: opened !== null,
  });

  const cards: { label: string; value: string; source?: IndicatorSource }[] = [
    { label: t('ad_account_group'), value: count(groups.data) },
    { label: t('profile_count'), value: count(profiles.data?.length) },
    { label: t('enabled_campaigns'), value: count(enabled.data) },
    { label: t('sp_campaigns_total'), value: count(sp.data), source: 'sp' },
    { label: t('product_spend_over_7_days'), value: spendText(spend.data), source: 'product' },
  ];

  return (
    <>
      <SimpleGrid cols={{ base: 2, md: 5 }}>
        {cards.map((card) => {
          const body = (
            <>
              <Text size="xs" c="dimmed">
                {card.label}
              </Text>
              <Text fw={600} size="xl">
                {card.value}
              </Text>
            </>
          );
          const { source } = card;
          return (
            <Card key={card.label} withBorder padding="sm">
              {source ? (
                <UnstyledButton onClick={() => setOpened({ label: card.label, source })}>
                  {body}
                </UnstyledButton>
              ) : (
                body
              )}
            </Card>
          );
        })}
      </SimpleGrid>
      <Drawer
        opened={opened !== null}
        onClose={() => setOpened(null)}
        position="right"
        size="lg"
        title={opened ? `${opened.label} ${t('metric_details')}` : ''}
      >
        <Textarea
          readOnly
          minRows={20}
          autosize
          aria-label={t('metric_details')}
          value={detail.data === undefined ? '' : JSON.stringify(detail.data, null, 2)}
        />
      </Drawer>
    </>
  );
}
