import { Paper, Stack, Text, Title } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { useAdsScope } from '../../scope';
import type { CreationWizard } from './use_creation_wizard';
import { productCount } from './wizard_model';

// A field not filled in yet still shows a mark, so its row does not look broken.
const shown = (text: string | null | undefined) => text?.trim() || '—';

/** Beside the steps: the composition at a glance. */
export function SummaryPanel({
  wizard,
  portfolioName,
}: {
  wizard: CreationWizard;
  portfolioName: string;
}) {
  const { t } = useTranslation('creation');
  const { scope, activeAccount } = useAdsScope();
  const { composed, texts } = wizard;
  const spotlight =
    composed.campaignType === 'sponsoredBrands' && composed.brand?.format === 'storeSpotlight';
  const rows: Array<[string, string]> = [
    [t('scope'), `${activeAccount?.accountName || '—'} · ${scope.profileId ?? '—'}`],
    [t('name'), shown(composed.name)],
    [t('budget'), `${composed.budget} USD`],
    [t('start'), shown(composed.startDate)],
    [t('end'), shown(composed.endDate)],
    [t('portfolio'), portfolioName],
    [
      spotlight ? t('brand.pageCount') : t('products'),
      String(productCount(composed, texts.skuText)),
    ],
  ];
  return (
    <Paper withBorder p="md" component="aside" aria-label={t('summary')}>
      <Stack gap="xs">
        <Title order={5}>{t('summary')}</Title>
        {rows.map(([label, value]) => (
          <div key={label}>
            <Text size="xs" c="dimmed">
              {label}
            </Text>
            <Text size="sm">{value}</Text>
          </div>
        ))}
        <Text size="xs" c="dimmed">
          {t('pausedHint')}
        </Text>
      </Stack>
    </Paper>
  );
}
