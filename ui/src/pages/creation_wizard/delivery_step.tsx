import { NativeSelect, Stack, Text, TextInput } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import type { CreationWizard } from './use_creation_wizard';
import {
  STRATEGIES,
  targetingOptions,
  withTargeting,
  type Strategy,
  type Targeting,
} from './wizard_model';

/** Step 2: budget, bidding strategy and targeting. */
export function DeliveryStep({ wizard }: { wizard: CreationWizard }) {
  const { t } = useTranslation('creation');
  const { input, edit, locked } = wizard;
  const targetings = targetingOptions(input.campaignType, wizard.capabilities.data);
  return (
    <Stack gap="sm">
      <TextInput
        type="number"
        label={t('budget')}
        min={0.01}
        step={0.01}
        value={input.budget}
        disabled={locked}
        onChange={(event) => {
          const budget = event.currentTarget.value;
          edit((current) => ({ ...current, budget }));
        }}
      />
      <NativeSelect
        label={t('strategy')}
        value={input.strategy}
        disabled={locked}
        data={STRATEGIES[input.campaignType].map((strategy) => ({
          value: strategy,
          label: t(`strategyValue.${strategy}`),
        }))}
        onChange={(event) => {
          const strategy = event.currentTarget.value as Strategy;
          edit((current) => ({ ...current, strategy }));
        }}
      />
      <NativeSelect
        label={t('targeting')}
        value={input.targeting}
        disabled={locked}
        data={targetings.map((targeting) => ({
          value: targeting,
          label: t(`targetingValue.${targeting}`),
        }))}
        onChange={(event) => {
          const targeting = event.currentTarget.value as Targeting;
          edit((current) => withTargeting(current, targeting));
        }}
      />
      <Text size="sm" c="dimmed">
        {t('pausedHint')}
      </Text>
    </Stack>
  );
}
