import { Alert, Button, Group, NativeSelect, Stack, Text, TextInput } from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { fetchPortfolioOptions } from '../../api';
import { usePermissions } from '../../auth';
import { useAdsScope } from '../../scope';
import type { CreationWizard } from './use_creation_wizard';
import {
  CAMPAIGN_TYPES,
  NAME_MAX,
  withCampaignType,
  type CampaignType,
  type CreationInput,
} from './wizard_model';

/** Step 1: name, ad type, portfolio and dates. */
export function BasicsStep({ wizard }: { wizard: CreationWizard }) {
  const { t } = useTranslation('creation');
  const { scope, scopedQueryKey } = useAdsScope();
  const permissions = usePermissions();
  const { input, edit, locked } = wizard;
  const offered = wizard.capabilities.data?.campaignTypes ?? [];
  const types = CAMPAIGN_TYPES.filter(
    (type) => offered.includes(type) || type === input.campaignType,
  );
  const portfolios = useQuery({
    queryKey: scopedQueryKey(['creation', 'portfolios']),
    queryFn: () => fetchPortfolioOptions(scope.adAccountId ?? ''),
    enabled: permissions.has('ads:portfolio:read') && scope.adAccountId !== null,
    retry: false,
    refetchOnWindowFocus: false,
  });
  return (
    <Stack gap="sm">
      <TextInput
        label={t('name')}
        value={input.name}
        maxLength={NAME_MAX}
        disabled={locked}
        onChange={(event) => {
          const name = event.currentTarget.value;
          edit((current) => ({ ...current, name }));
        }}
      />
      <NativeSelect
        label={t('type')}
        value={input.campaignType}
        disabled={locked}
        data={types.map((type) => ({ value: type, label: t(`typeValue.${type}`) }))}
        onChange={(event) => {
          const type = event.currentTarget.value as CampaignType;
          edit((current) => withCampaignType(current, type));
        }}
      />
      <NativeSelect
        label={t('portfolio')}
        value={input.portfolioId ?? ''}
        disabled={locked || portfolios.isError}
        data={[
          { value: '', label: t('noPortfolio') },
          ...(portfolios.data ?? []).map((option) => ({ value: option.id, label: option.name })),
        ]}
        onChange={(event) => {
          const portfolioId = event.currentTarget.value;
          edit((current) => {
            const next: CreationInput = { ...current, portfolioId };
            if (portfolioId === '') delete next.portfolioId;
            return next;
          });
        }}
      />
      {portfolios.isError ? (
        <Alert color="yellow" variant="light">
          <Group justify="space-between" gap="sm">
            <Text size="sm">{t('portfolioError')}</Text>
            <Button size="compact-sm" variant="light" onClick={() => void portfolios.refetch()}>
              {t('portfolioRetry')}
            </Button>
          </Group>
        </Alert>
      ) : null}
      <Group grow>
        <TextInput
          type="date"
          label={t('start')}
          value={input.startDate}
          disabled={locked}
          onChange={(event) => {
            const startDate = event.currentTarget.value;
            edit((current) => ({ ...current, startDate }));
          }}
        />
        <TextInput
          type="date"
          label={t('end')}
          value={input.endDate ?? ''}
          disabled={locked}
          onChange={(event) => {
            const endDate = event.currentTarget.value;
            edit((current) => {
              const next: CreationInput = { ...current, endDate };
              if (endDate === '') delete next.endDate;
              return next;
            });
          }}
        />
      </Group>
    </Stack>
  );
}
