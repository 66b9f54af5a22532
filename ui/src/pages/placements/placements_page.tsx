import {
  Alert,
  Button,
  Group,
  SegmentedControl,
  Select,
  Skeleton,
  Stack,
  Text,
  Title,
} from '@mantine/core';
import { useMutation, useQuery, useQueryClient, type QueryClient } from '@tanstack/react-query';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { fetchPlacementReport, errorText } from '../../api';
import { usePermissions } from '../../auth';
import { LoadFailed } from '../../components/load_failed';
import { formatDateTime } from '../../i18n';
import { ScopeBar, useAdsScope } from '../../scope';
import { AdjustDialog, type AdjustTarget } from './adjust_dialog';
import { HistoryTable } from './history_table';
import { PerformanceTable } from './performance_table';
import {
  fetchPlacementConfig,
  fetchSpCampaigns,
  updatePlacement,
  type PlacementCampaign,
} from './placements_client';

const MANAGE = 'ads:campaign:manage';
type View = 'performance' | 'history';

const isArchived = (campaign: PlacementCampaign) =>
  [campaign.status, campaign.state].some((value) => (value ?? '').toLowerCase() === 'archived');

// Whatever scope they were read under, the campaign's configuration and history are stale now.
function invalidateCampaign(client: QueryClient, campaignId: string) {
  return client.invalidateQueries({
    predicate: ({ queryKey }) =>
      queryKey.some(
        (part, index) =>
          (part === 'placement-config' || part === 'placement-history') &&
          queryKey[index + 1] === campaignId,
      ),
  });
}

/** One SP campaign's placement adjustments beside their performance, with their history. */
export default function PlacementsPage() {
  const { t, i18n } = useTranslation(['placement', 'creation']);
  // Named as campaign creation names them; the service may write a strategy in either case
  // (legacyForSales, LEGACY_FOR_SALES), and one this build does not know shows as sent.
  const strategyText = (strategy: string | null | undefined) =>
    strategy
      ? t(`creation:strategyValue.${strategy.replace(/([a-z])([A-Z])/g, '$1_$2').toUpperCase()}`, {
          defaultValue: strategy,
        })
      : '—';
  const { scope, scopedQueryKey, isScopeReady } = useAdsScope();
  const canManage = usePermissions().has(MANAGE);
  const queryClient = useQueryClient();
  const [campaignId, setCampaignId] = useState<string | null>(null);
  const [view, setView] = useState<View>('performance');
  const [status, setStatus] = useState<string | null>(null);
  const [adjusting, setAdjusting] = useState<AdjustTarget | null>(null);
  const [failure, setFailure] = useState<{ message: string; attempt: number } | null>(null);
  // An answer that arrives after the user moved on leaves the dialog and status line alone. A new
  // account rebuilds the page, so an unmounted page has moved on too.
  const shownCampaign = useRef<string | null>(null);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const accountId = scope.adAccountId;
  const campaigns = useQuery({
    queryKey: scopedQueryKey('placement-campaigns'),
    queryFn: () => fetchSpCampaigns(accountId),
    enabled: isScopeReady && accountId !== null,
  });
  const config = useQuery({
    queryKey: scopedQueryKey(['placement-config', campaignId]),
    queryFn: () => fetchPlacementConfig(campaignId ?? ''),
    enabled: campaignId !== null,
    // Read live from the platform: a failed read is reported, never repeated on its own.
    retry: false,
    refetchOnWindowFocus: false,
  });
  const metrics = useQuery({
    queryKey: scopedQueryKey(['placement-metrics', campaignId]),
    queryFn: () => fetchPlacementReport(campaignId ?? '', scope),
    enabled: campaignId !== null,
    retry: false,
  });
  const update = useMutation({
    mutationFn: updatePlacement,
    // Never retried: an update whose outcome is unknown is reconciled by the user first.
    retry: false,
    // After a failure the configuration stays as read until the user refreshes it, so another
    // attempt cannot silently go out at a version nobody reviewed.
    onSuccess: (_answer, variables) => invalidateCampaign(queryClient, variables.campaignId),
  });

  const chooseCampaign = (id: string | null) => {
    shownCampaign.current = id;
    setCampaignId(id);
    setAdjusting(null);
    setFailure(null);
    setStatus(null);
  };

  const submit = (percentage: number) => {
    if (!adjusting || !campaignId || !config.data) return;
    const madeFor = campaignId;
    const stillShown = () => mounted.current && shownCampaign.current === madeFor;
    update.mutate(
      {
        campaignId,
        expectedVersion: config.data.expectedVersion,
        placement: adjusting.placement,
        percentage,
      },
      {
        onSuccess: () => {
          if (!stillShown()) return;
          setAdjusting(null);
          setFailure(null);
          setStatus(t('workbench.saved'));
        },
        onError: (error) => {
          if (!stillShown()) return;
          const message = `${t('workbench.unknown')} ${errorText(error)}`;
          setStatus(message);
          setFailure((last) => ({ message, attempt: (last?.attempt ?? 0) + 1 }));
        },
      },
    );
  };

  const options = (campaigns.data ?? [])
    .filter((campaign) => !isArchived(campaign))
    .map((campaign) => ({ value: campaign.id, label: campaign.campaignName || campaign.id }));
  const campaignName = options.find((option) => option.value === campaignId)?.label ?? '';

  return (
    <Stack p="md" gap="md">
      <Group justify="space-between">
        <Title order={3}>{t('page.title')}</Title>
        <Button
          variant="default"
          disabled={campaignId === null}
          onClick={() => {
            void config.refetch();
            void metrics.refetch();
          }}
        >
          {t('workbench.refresh')}
        </Button>
      </Group>
      <ScopeBar showReportingFilters />
      {campaigns.isError ? (
        <LoadFailed
          message={t('workbench.loadFailed')}
          retryLabel={t('workbench.retry')}
          onRetry={() => void campaigns.refetch()}
        />
      ) : (
        <Select
          label={t('workbench.campaign')}
          data={options}
          value={campaignId}
          onChange={chooseCampaign}
          searchable
          disabled={campaigns.isPending}
          maw={480}
        />
      )}
      <Group justify="space-between">
        <SegmentedControl
          value={view}
          onChange={(value) => setView(value === 'history' ? 'history' : 'performance')}
          data={[
            { value: 'performance', label: t('workbench.performance') },
            { value: 'history', label: t('workbench.history') },
          ]}
        />
      </Group>
      <Text size="sm" c="dimmed">
        {t('workbench.note')}
      </Text>
      {status && (
        <Text size="sm" role="status">
          {status}
        </Text>
      )}
      {campaignId === null ? (
        <Text size="sm" c="dimmed">
          {t('workbench.choose')}
        </Text>
      ) : view === 'history' ? (
        <HistoryTable campaignId={campaignId} />
      ) : (
        <Stack gap="sm">
          {config.isError && (
            <Alert color="red" variant="light">
              {`${t('workbench.configFailed')} ${errorText(config.error)}`}
            </Alert>
          )}
          {config.data && (
            <Text size="sm">
              {`${t('workbench.readAt')} ${formatDateTime(config.data.readAt, {
                timeZone: scope.timezone,
                language: i18n.language,
              })} · ${t('creation:strategy')}: ${strategyText(config.data.strategy)}`}
            </Text>
          )}
          {metrics.isError && (
            <Alert color="yellow" variant="light">
              {t('workbench.metricsFailed')}
            </Alert>
          )}
          {config.isPending || metrics.isPending ? (
            <Skeleton h={160} />
          ) : (
            <PerformanceTable
              settings={config.data?.placements ?? []}
              rows={metrics.data ?? []}
              currency={scope.currency}
              locked={!canManage || update.isPending}
              onAdjust={(placement, current) => {
                setFailure(null);
                setStatus(null);
                setAdjusting({ campaignName, placement, current });
              }}
            />
          )}
        </Stack>
      )}
      {adjusting && (
        <AdjustDialog
          target={adjusting}
          busy={update.isPending}
          failure={failure}
          onSubmit={submit}
          onCancel={() => {
            setAdjusting(null);
            setFailure(null);
            void config.refetch();
          }}
        />
      )}
    </Stack>
  );
}
