import { Alert, Button, Group, Stack, Tabs, Text, Title } from '@mantine/core';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { usePermissions } from '../../auth';
import { ConfirmDialog } from '../../components/confirm_dialog';
import { errorMessage } from '../../components/resource_table/error_message';
import { useAdsScope } from '../ads_scope_context';
import { ScopeBar } from '../scope_bar';
import { ReportDetails } from './report_details';
import {
  defaultKind,
  dimensionOfKind,
  type Dimension,
  type Granularity,
  type ReportAdType,
} from './report_kinds';
import { ReportTasks } from './report_tasks';
import {
  CAPABILITIES_KEY,
  fetchReportCapabilities,
  requestReport,
  TASKS_KEY,
} from './reports_client';
import { useKindText } from './use_kind_text';

export const REPORT_PERMISSION = 'ads:report:read';

export interface ReportsViewProps {
  adType: ReportAdType;
  /** Product mode: the rows of one product (from the page's query string). */
  asin?: string | null;
  sku?: string | null;
  /** Inside another page: no heading and no scope bar. */
  embedded?: boolean;
  /** Where the scope bar's connect action leads. */
  onConnect?: () => void;
}

type View = 'details' | 'tasks';

/**
 * The report workbench of one ad type: rows to read and export, and the report tasks with new
 * requests and retries. A new scope, ad type or product starts afresh.
 */
export function ReportsView(props: ReportsViewProps) {
  const { scopeKey } = useAdsScope();
  const asin = props.asin || null;
  const sku = props.sku || null;
  return (
    <ReportsBody
      key={`${scopeKey}|${props.adType}|${asin ?? ''}|${sku ?? ''}`}
      {...props}
      asin={asin}
      sku={sku}
    />
  );
}

function ReportsBody({
  adType,
  asin = null,
  sku = null,
  embedded = false,
  onConnect,
}: ReportsViewProps) {
  const { t } = useTranslation('reports');
  const { scope, isScopeReady, scopedQueryKey } = useAdsScope();
  const queryClient = useQueryClient();
  const allowed = usePermissions().has(REPORT_PERMISSION);
  const kindText = useKindText();
  const productMode = asin !== null || sku !== null;

  const [view, setView] = useState<View>('details');
  const [kind, setKind] = useState(() => defaultKind(adType, productMode));
  const [dimension, setDimension] = useState<Dimension>('campaign');
  const [granularity, setGranularity] = useState<Granularity>('daily');
  const [page, setPage] = useState(0);
  const [message, setMessage] = useState<string | null>(null);
  const [confirming, setConfirming] = useState(false);
  const [requesting, setRequesting] = useState(false);
  const [requestError, setRequestError] = useState<string | null>(null);

  const capabilities = useQuery({
    queryKey: CAPABILITIES_KEY,
    queryFn: fetchReportCapabilities,
    enabled: allowed,
  });
  const requestable = capabilities.data?.includes(kind) ?? false;
  const canRequest = isScopeReady && allowed && requestable && !requesting;

  const chooseKind = (next: string) => {
    setKind(next);
    setDimension(dimensionOfKind(next));
    setPage(0);
  };

  const submit = async () => {
    if (!scope.adAccountId || requesting) return;
    setRequesting(true);
    setRequestError(null);
    try {
      const id = await requestReport({
        accountId: scope.adAccountId,
        reportKind: kind,
        startDate: scope.from,
        endDate: scope.to,
        dimension,
      });
      setConfirming(false);
      setView('tasks');
      setMessage(id ? t('workbench.queued', { id }) : t('workbench.checkTasks'));
      void queryClient.invalidateQueries({ queryKey: scopedQueryKey([TASKS_KEY]) });
    } catch (error) {
      const text = errorMessage(error);
      setMessage(text);
      setRequestError(text);
    } finally {
      setRequesting(false);
    }
  };

  const notes: string[] = [];
  if (!allowed) notes.push(t('workbench.noRequestPermission'));
  if (allowed && !requestable) {
    notes.push(
      capabilities.isError
        ? t('workbench.capError')
        : capabilities.isPending
          ? t('workbench.capLoading')
          : t('workbench.unsupported'),
    );
  }
  if (kind === 'sp_purchased_product') notes.push(t('workbench.purchasedNote'));
  if (adType !== 'sp') notes.push(t('workbench.attribution'));
  if (adType === 'sb') notes.push(t('workbench.sbCoverage'));

  return (
    <Stack gap="md">
      {!embedded && (
        <>
          <Group justify="space-between">
            <Title order={2}>{t(`page.${adType}Title`)}</Title>
            <Button
              disabled={!canRequest}
              onClick={() => {
                setRequestError(null);
                setConfirming(true);
              }}
            >
              {t('workbench.request')}
            </Button>
          </Group>
          <ScopeBar
            onConnect={onConnect}
            fixedAttributionWindow={adType === 'sp' ? undefined : '14d'}
          />
        </>
      )}
      {embedded && (
        <Group justify="flex-end">
          <Button disabled={!canRequest} onClick={() => setConfirming(true)}>
            {t('workbench.request')}
          </Button>
        </Group>
      )}
      {message && (
        <Alert variant="light" role="status">
          {message}
        </Alert>
      )}
      {notes.map((note) => (
        <Text key={note} size="sm" c="dimmed">
          {note}
        </Text>
      ))}
      {!isScopeReady ? (
        <Text c="dimmed">{t('workbench.chooseAccount')}</Text>
      ) : (
        <Tabs value={view} onChange={(value) => setView(value === 'tasks' ? 'tasks' : 'details')}>
          <Tabs.List aria-label={t('workbench.views')}>
            <Tabs.Tab value="details">{t('workbench.details')}</Tabs.Tab>
            <Tabs.Tab value="tasks">{t('workbench.tasks')}</Tabs.Tab>
          </Tabs.List>
          <Tabs.Panel value="details" pt="md">
            {view === 'details' && (
              <ReportDetails
                adType={adType}
                kind={kind}
                dimension={dimension}
                granularity={granularity}
                asin={asin}
                sku={sku}
                page={page}
                onKind={chooseKind}
                onDimension={(next) => {
                  setDimension(next);
                  setPage(0);
                }}
                onGranularity={(next) => {
                  setGranularity(next);
                  setPage(0);
                }}
                onPage={setPage}
              />
            )}
          </Tabs.Panel>
          <Tabs.Panel value="tasks" pt="md">
            {view === 'tasks' && (
              <ReportTasks adType={adType} allowed={allowed} onMessage={setMessage} />
            )}
          </Tabs.Panel>
        </Tabs>
      )}
      <ConfirmDialog
        opened={confirming}
        title={t('workbench.confirm')}
        confirmLabel={t('workbench.submit')}
        cancelLabel={t('workbench.cancel')}
        busy={requesting}
        error={requestError}
        onConfirm={() => void submit()}
        onClose={() => setConfirming(false)}
      >
        <Stack gap="xs">
          <Text fw={600}>{`${kindText(kind) ?? kind} · ${scope.from} – ${scope.to}`}</Text>
          <Text size="sm">
            {`${t('fields.account')}：${scope.adAccountId ?? ''} · ${t('fields.profile')}：${scope.profileId ?? ''}`}
          </Text>
          <Text size="sm" c="dimmed">
            {t('workbench.asyncNote')}
          </Text>
        </Stack>
      </ConfirmDialog>
    </Stack>
  );
}
