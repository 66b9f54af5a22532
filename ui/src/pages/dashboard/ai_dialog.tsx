import { Modal, Select, Stack } from '@mantine/core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { InsightsPanel, type AdsScope } from '../../scope';
import type { FocusEntry } from './currency_groups';
import type { Period } from './dashboard_client';

const entryKey = (entry: FocusEntry) => `${entry.accountId}|${entry.campaignId}`;

/** The scope the panel works on: the chosen campaign's account with the dashboard's period. */
export function focusScope(entry: FocusEntry, currency: string | null, period: Period): AdsScope {
  return {
    platform: 'amazon',
    adAccountId: entry.accountId,
    profileId: entry.profileId,
    marketplaceId: null,
    currency,
    timezone: null,
    from: period.from,
    to: period.to,
    attributionWindow: period.attributionWindow,
  };
}

/** The AI analysis of one focus campaign, chosen from the group's list; opens on the first. */
export function AiAnalysisDialog({
  focus,
  currency,
  period,
  onClose,
}: {
  focus: readonly FocusEntry[];
  currency: string | null;
  period: Period;
  onClose: () => void;
}) {
  const { t } = useTranslation('dashboard');
  const [chosenKey, setChosenKey] = useState(() => (focus[0] ? entryKey(focus[0]) : null));
  const chosen = focus.find((entry) => entryKey(entry) === chosenKey) ?? focus[0];
  return (
    <Modal opened onClose={onClose} title={t('design.ai')} size="xl">
      <Stack gap="md">
        <Select
          label={t('design.chooseCampaign')}
          data={focus.map((entry) => ({
            value: entryKey(entry),
            label: `${entry.accountName} · ${entry.campaignName}`,
          }))}
          value={chosen ? entryKey(chosen) : null}
          onChange={(value) => value && setChosenKey(value)}
          allowDeselect={false}
          comboboxProps={{ withinPortal: true }}
        />
        {chosen && (
          <InsightsPanel
            campaignId={chosen.campaignId}
            campaignName={chosen.campaignName}
            scope={focusScope(chosen, currency, period)}
          />
        )}
      </Stack>
    </Modal>
  );
}
