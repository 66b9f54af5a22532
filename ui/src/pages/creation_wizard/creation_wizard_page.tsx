import {
  Alert,
  Button,
  Center,
  Grid,
  Group,
  Loader,
  Paper,
  Stack,
  Text,
  Title,
} from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { useNavigate, useSearchParams } from 'react-router';
import { CREATION_SCOPES, fetchPortfolioOptions } from '../../api';
import { usePermissions } from '../../auth';
import { LeaveDialog } from '../../components/leave_guard';
import { ScopeBar, useAdsScope, usePageLeaveGuard, usePageNavigation } from '../../scope';
import { BasicsStep } from './basics_step';
import { DeliveryStep } from './delivery_step';
import { EntitiesStep } from './entities_step';
import { ReviewStep } from './review_step';
import { StepBar } from './step_bar';
import { SummaryPanel } from './summary_panel';
import { useCreationWizard, type CreationWizard } from './use_creation_wizard';
import { WORKBENCH_OF, creationTypeOf, stepValid } from './wizard_model';

const ACCOUNTS_PAGE = '/ad-accounts';

/** The portfolio of the input as the review names it: its name, else its id. */
function usePortfolioName(portfolioId: string | undefined): string {
  const { t } = useTranslation('creation');
  const { scope, scopedQueryKey } = useAdsScope();
  const portfolios = useQuery({
    queryKey: scopedQueryKey(['creation', 'portfolios']),
    queryFn: () => fetchPortfolioOptions(scope.adAccountId ?? ''),
    enabled: false,
  });
  if (!portfolioId) return t('noPortfolio');
  return portfolios.data?.find((option) => option.id === portfolioId)?.name ?? portfolioId;
}

/** Campaign creation at "/campaigns/new": four steps, saved and executed as a creation job. */
export function CreationWizardPage() {
  const { t } = useTranslation('creation');
  const permissions = usePermissions();
  const { scope, activeAccount, isScopeReady, choiceKey } = useAdsScope();
  const navigation = usePageNavigation();
  const [params] = useSearchParams();
  const creationType = creationTypeOf(params.get('creationType'));
  const jobParam = params.get('job');
  const allowed = CREATION_SCOPES.every((needed) => permissions.has(needed));
  const usable = allowed && isScopeReady && scope.currency === 'USD';
  const description = [
    activeAccount?.accountName || scope.adAccountId,
    scope.profileId,
    scope.currency,
  ]
    .filter(Boolean)
    .join(' · ');
  return (
    <Stack p="md" gap="md">
      <div>
        <Title order={2}>{t('title')}</Title>
        {description ? (
          <Text size="sm" c="dimmed">
            {description}
          </Text>
        ) : null}
      </div>
      {usable ? (
        // Another scope, creation type or job is a new composition (the scope bar is held while
        // there are unsaved changes, so nothing unsaved is lost here).
        <Wizard key={`${choiceKey}|${creationType}|${jobParam ?? ''}`} />
      ) : (
        <>
          <ScopeBar
            showReportingFilters={false}
            onConnect={() => navigation.openInThisTab(ACCOUNTS_PAGE)}
          />
          <Alert color="yellow" variant="light">
            {t('scopeRequired')}
          </Alert>
        </>
      )}
    </Stack>
  );
}

function Wizard() {
  const [params] = useSearchParams();
  const wizard = useCreationWizard(creationTypeOf(params.get('creationType')), params.get('job'));
  const guard = usePageLeaveGuard(wizard.dirty || wizard.busy);
  const { t } = useTranslation('creation');
  const navigation = usePageNavigation();
  return (
    <>
      <ScopeBar
        showReportingFilters={false}
        disabled={wizard.dirty || wizard.locked || wizard.busy}
        onConnect={() => navigation.openInThisTab(ACCOUNTS_PAGE)}
      />
      <WizardBody wizard={wizard} />
      <LeaveDialog
        guard={guard}
        busy={wizard.busy}
        title={t('leave.title')}
        description={t('leave.description')}
        busyDescription={t('leave.busy')}
        stayLabel={t('leave.stay')}
        leaveLabel={t('leave.discard')}
        closeErrorText={t('leave.closeError')}
      />
    </>
  );
}

function WizardBody({ wizard }: { wizard: CreationWizard }) {
  const { t } = useTranslation('creation');
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const portfolioName = usePortfolioName(wizard.composed.portfolioId);
  const { capabilities, step, busy, locked, input } = wizard;
  const typeOffered = capabilities.data?.campaignTypes.includes(input.campaignType) ?? false;
  const canNext = step < 3 && !busy && typeOffered && stepValid(step, input, wizard.lists);
  const capabilitiesFailed = capabilities.isError;
  const close = () => {
    const query = new URLSearchParams(params);
    query.delete('creationType');
    query.delete('job');
    const search = query.toString();
    const target = WORKBENCH_OF[input.campaignType];
    void navigate(search ? `${target}?${search}` : target);
  };
  if (wizard.reopening)
    return (
      <Center p="xl">
        <Loader size="sm" />
      </Center>
    );
  return (
    <Stack gap="md">
      {capabilitiesFailed ? (
        <Alert color="red" variant="light">
          {`${t('unavailable')} ${capabilities.error.message}`}
        </Alert>
      ) : null}
      <StepBar current={step} />
      {wizard.job?.status === 'draft' && !wizard.dirty ? (
        <Text size="sm" c="green">
          {t('draftSaved')}
        </Text>
      ) : null}
      <Grid>
        <Grid.Col span={{ base: 12, md: 8 }}>
          <Paper withBorder p="md">
            {step === 0 ? <BasicsStep wizard={wizard} /> : null}
            {step === 1 ? <DeliveryStep wizard={wizard} /> : null}
            {step === 2 ? <EntitiesStep wizard={wizard} /> : null}
            {step === 3 ? <ReviewStep wizard={wizard} portfolioName={portfolioName} /> : null}
          </Paper>
        </Grid.Col>
        <Grid.Col span={{ base: 12, md: 4 }}>
          <SummaryPanel wizard={wizard} portfolioName={portfolioName} />
        </Grid.Col>
      </Grid>
      {wizard.error ? (
        <Alert color="red" variant="light" role="alert">
          {wizard.error}
        </Alert>
      ) : null}
      <Group justify="space-between">
        <Button variant="default" disabled={busy} onClick={close}>
          {locked ? t('background') : t('close')}
        </Button>
        {locked ? null : (
          <Group gap="sm">
            <Button
              variant="default"
              disabled={busy || capabilitiesFailed}
              onClick={wizard.saveDraft}
            >
              {t('saveDraft')}
            </Button>
            {step > 0 ? (
              <Button variant="default" disabled={busy} onClick={() => wizard.setStep(step - 1)}>
                {t('back')}
              </Button>
            ) : null}
            {step < 3 ? (
              <Button disabled={!canNext} onClick={() => wizard.setStep(step + 1)}>
                {t('next')}
              </Button>
            ) : (
              <Button loading={busy} disabled={busy || capabilitiesFailed} onClick={wizard.preview}>
                {t('prepare')}
              </Button>
            )}
          </Group>
        )}
      </Group>
    </Stack>
  );
}

export default CreationWizardPage;
