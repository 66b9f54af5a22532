import { SimpleGrid, Text } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { UNAVAILABLE } from '../../../i18n';
import type { CampaignDetail } from './detail_client';

/** The campaign's configuration, read-only. */
export function SettingsTab({ campaign }: { campaign: CampaignDetail }) {
  const { t } = useTranslation('campaignDetail');
  const notSet = t('settings.notSet');
  const pairs: Array<[string, string]> = [
    ['settings.campaignType', campaign.campaignType || UNAVAILABLE],
    ['settings.platformCampaignId', campaign.platformCampaignId || UNAVAILABLE],
    ['settings.targetingType', campaign.targetingType || notSet],
    ['settings.biddingStrategy', campaign.biddingStrategy || notSet],
    ['settings.startDate', campaign.startDate || UNAVAILABLE],
    ['settings.endDate', campaign.endDate || UNAVAILABLE],
  ];
  return (
    <SimpleGrid cols={2} spacing="xs">
      {pairs.map(([key, value]) => (
        <div key={key}>
          <Text size="xs" c="dimmed">
            {t(key)}
          </Text>
          <Text size="sm">{value}</Text>
        </div>
      ))}
    </SimpleGrid>
  );
}
