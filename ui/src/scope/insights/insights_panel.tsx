import { Alert, Button, Group, Paper, Skeleton, Stack, Text, Title } from '@mantine/core';
import { useMutation, useQuery } from '@tanstack/react-query';
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import {
  bodyMessage,
  fetchInsightCapabilities,
  INSIGHT_CAPABILITIES_KEY,
  INSIGHT_MANAGE_PERMISSION,
  INSIGHT_READ_PERMISSIONS,
  isApiError,
  readUsage,
  requestInsight,
  type InsightScenario,
} from '../../api';
import { usePermissions } from '../../auth';
import { useAdsScope } from '../ads_scope_context';
import { scopedQueryKeyOf, scopeKeyOf } from '../derive_scope';
import { usePolling } from '../polling';
import type { AdsScope } from '../scope_types';
import { ExecutionHistory } from './execution_history';
import { InsightTargetContext, useInsightTarget, type InsightTarget } from './insight_context';
import { InsightResult, UsageLines } from './insight_result';
import { UntilExpiry } from './until_expiry';

export const CAPABILITIES_POLL_MS = 30_000;

export interface InsightsPanelProps {
  campaignId: string;
  campaignName?: string | null;
  /** A scope the embedding page chose; without one the tab's advertising scope is used. */
  scope?: AdsScope;
}

/**
 * The AI analysis of one campaign. It needs the read permissions and an ad account; it is
 * rebuilt whenever the campaign or its scope changes.
 */
export function InsightsPanel({ campaignId, campaignName, scope: given }: InsightsPanelProps) {
  const { t } = useTranslation('insight');
  const ads = useAdsScope();
  const permissions = usePermissions();
  const scope = given ?? ads.scope;
  const scopeKey = scopeKeyOf(scope);
  const canManage = permissions.has(INSIGHT_MANAGE_PERMISSION);
  const target = useMemo<InsightTarget>(
    () => ({ campaignId, scope, scopeKey, canManage }),
    // The scope key stands for the scope's values.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [campaignId, scopeKey, canManage],
  );
  // The tab's scope settles once the accounts are read; the panel starts on the settled one.
  if (!given && Boolean(scope.adAccountId) && !ads.isScopeReady && !ads.scopeError) return null;
  const hasAccount = given ? Boolean(given.adAccountId) : ads.isScopeReady;
  const allowed =
    INSIGHT_READ_PERMISSIONS.every((permission) => permissions.has(permission)) && hasAccount;
  if (!allowed) {
    return (
      <Text size="sm" c="dimmed">
        {t('noPermission')}
      </Text>
    );
  }
  return (
    <InsightTargetContext.Provider value={target}>
      <Stack gap="md" key={`${campaignId}|${scopeKey}`}>
        <AnalysisPanel campaignName={campaignName ?? null} />
        {canManage && <ExecutionHistory />}
      </Stack>
    </InsightTargetContext.Provider>
  );
}

function errorUsage(error: unknown) {
  if (!isApiError(error)) return null;
  const body = error.responseBody;
  return body && typeof body === 'object' ? readUsage((body as { usage?: unknown }).usage) : null;
}

function AnalysisPanel({ campaignName }: { campaignName: string | null }) {
  const { t } = useTranslation('insight');
  const target = useInsightTarget();
  const { scope, campaignId, canManage } = target;
  const polling = usePolling<string[]>({ intervalMs: CAPABILITIES_POLL_MS });
  const capabilities = useQuery({
    queryKey: scopedQueryKeyOf(target.scopeKey, INSIGHT_CAPABILITIES_KEY),
    queryFn: fetchInsightCapabilities,
    staleTime: 0,
    retry: false,
    ...polling,
  });
  // A failed read enables nothing: what the service allows is then not known.
  const scenarios = capabilities.isError ? [] : (capabilities.data ?? []);
  const canExplain = scenarios.includes('explain_performance');
  const canPropose = canManage && scenarios.includes('budget_candidates');

  const analysis = useMutation({
    mutationFn: (scenario: InsightScenario) =>
      requestInsight({
        scenario,
        campaignId,
        adAccountId: scope.adAccountId ?? '',
        attributionWindow: scope.attributionWindow,
        from: scope.from,
        to: scope.to,
      }),
  });
  const running = analysis.isPending;
  const run = (scenario: InsightScenario) => {
    if (!running) analysis.mutate(scenario);
  };
  const error = analysis.error;
  const usage = error ? errorUsage(error) : null;

  return (
    <Paper withBorder p="md" component="section" aria-label={t('title')}>
      <Stack gap="sm">
        <Group justify="space-between" align="flex-start">
          <Title order={4}>
            {t('title')}
            {campaignName ? ` · ${campaignName}` : ''}
          </Title>
          <Group gap="xs">
            <Button
              size="xs"
              disabled={!canExplain || (running && analysis.variables !== 'explain_performance')}
              loading={running && analysis.variables === 'explain_performance'}
              onClick={() => run('explain_performance')}
            >
              {analysis.data ? t('reanalyze') : t('analyze')}
            </Button>
            {canPropose && (
              <Button
                size="xs"
                variant="light"
                disabled={running && analysis.variables !== 'budget_candidates'}
                loading={running && analysis.variables === 'budget_candidates'}
                onClick={() => run('budget_candidates')}
              >
                {t('action.analyze')}
              </Button>
            )}
          </Group>
        </Group>
        {capabilities.isError && (
          <Text size="sm" c="orange">
            {t('capabilityUnavailable')}
          </Text>
        )}
        {capabilities.isSuccess && scenarios.length === 0 && (
          <Text size="sm" c="dimmed">
            {t('disabled')}
          </Text>
        )}
        <Text size="sm" c="dimmed">
          {t('range', { from: scope.from, to: scope.to })}
        </Text>
        {running && (
          <Stack gap={6} aria-busy="true">
            <Skeleton h={12} />
            <Skeleton h={12} w="80%" />
            <Skeleton h={12} w="60%" />
            <Text size="sm">{t('analyzing')}</Text>
          </Stack>
        )}
        {error && (
          <Alert color="red" role="alert" title={t('error.title')}>
            <Stack gap={4}>
              <Text size="sm">{bodyMessage(error) || error.message || t('error.generic')}</Text>
              {usage && <UsageLines usage={usage} />}
            </Stack>
          </Alert>
        )}
        {analysis.data && (
          <UntilExpiry
            key={analysis.submittedAt}
            expiresAt={analysis.data.expiresAt}
            expired={<Text size="sm">{t('expired')}</Text>}
          >
            <InsightResult insight={analysis.data} showProposals={canPropose} />
          </UntilExpiry>
        )}
        {!analysis.data && !error && !running && canExplain && (
          <Text size="sm" c="dimmed">
            {t('hint')}
          </Text>
        )}
      </Stack>
    </Paper>
  );
}
