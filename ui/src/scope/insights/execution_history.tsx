import { Alert, Button, Checkbox, Group, Paper, Stack, Text, Title } from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  fetchActionExecutions,
  isUnsettled,
  reconcileActionExecution,
  type ActionExecution,
} from '../../api';
import { useConfirmTick } from '../../components/confirm_dialog';
import { formatDateTime } from '../../i18n';
import { usePolling } from '../polling';
import {
  failureText,
  historyKey,
  STATUS_KEY,
  useInsightTarget,
  useInvalidateCampaign,
} from './insight_context';
import { budgetText } from './insight_texts';

export const HISTORY_POLL_MS = 3_000;

const nothingPending = (items: ActionExecution[] | undefined) =>
  !items?.some((item) => item.status === 'pending');

/** The user's executions for the campaign; unsettled ones can be reconciled by a platform read. */
export function ExecutionHistory() {
  const { t } = useTranslation('insight');
  const target = useInsightTarget();
  const polling = usePolling({ intervalMs: HISTORY_POLL_MS, isTerminal: nothingPending });
  const history = useQuery({
    queryKey: historyKey(target),
    queryFn: () => fetchActionExecutions(target.campaignId),
    retry: false,
    ...polling,
  });
  const [chosen, setChosen] = useState<string | null>(null);

  let body;
  if (history.isPending) body = <Text size="sm">{t('action.loading')}</Text>;
  else if (history.isError) {
    body = (
      <Text size="sm" c="red">
        {t('action.historyError')}
      </Text>
    );
  } else if (history.data.length === 0) body = <Text size="sm">{t('action.empty')}</Text>;
  else {
    body = (
      <Stack gap="xs" component="ul" m={0} p={0} style={{ listStyle: 'none' }}>
        {history.data.map((item) => (
          <ExecutionItem
            key={item.executionId}
            item={item}
            chosen={chosen === item.executionId}
            onChoose={() => setChosen(item.executionId)}
            onReconciled={() => setChosen(null)}
          />
        ))}
      </Stack>
    );
  }

  return (
    <Paper withBorder p="md" aria-label={t('action.history')} component="section">
      <Stack gap="sm">
        <Group justify="space-between">
          <Title order={5}>{t('action.history')}</Title>
          <Button
            size="xs"
            variant="default"
            loading={history.isFetching}
            onClick={() => void history.refetch()}
          >
            {t('action.refresh')}
          </Button>
        </Group>
        {body}
      </Stack>
    </Paper>
  );
}

function ExecutionItem({
  item,
  chosen,
  onChoose,
  onReconciled,
}: {
  item: ActionExecution;
  chosen: boolean;
  onChoose: () => void;
  onReconciled: () => void;
}) {
  const { t } = useTranslation('insight');
  const invalidate = useInvalidateCampaign();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [failures, setFailures] = useState(0);
  const confirm = useConfirmTick(failures);
  const currency = item.preview?.action.currency ?? '';
  const observed = item.observed?.budgetAmount ?? null;

  const reconcile = async () => {
    if (busy) return;
    setBusy(true);
    setError(null);
    try {
      await reconcileActionExecution(item.executionId);
      onReconciled();
    } catch (failure) {
      setError(failureText(failure));
      setFailures((count) => count + 1);
    } finally {
      setBusy(false);
      void invalidate();
    }
  };

  return (
    <Stack gap={4} component="li" data-execution={item.executionId}>
      <Text size="sm" fw={500}>
        {formatDateTime(item.createdAt)} · {t(STATUS_KEY[item.status])}
      </Text>
      {item.preview && (
        <Text size="sm">
          {budgetText(item.preview.before.budgetAmount, currency)} →{' '}
          {budgetText(item.preview.action.amount, currency)}
        </Text>
      )}
      <Text size="xs" c="dimmed" ff="monospace">
        {item.executionId}
      </Text>
      {item.observed && (
        <Text size="sm">
          {t('action.observed')}: {budgetText(observed, currency)} · {t('action.observedHint')}
        </Text>
      )}
      {isUnsettled(item) && (
        <Group>
          <Button size="xs" variant="light" onClick={onChoose} disabled={chosen}>
            {t('action.reconcile')}
          </Button>
        </Group>
      )}
      {chosen && (
        <Stack gap={4} pl="md">
          <Checkbox
            label={t('action.reconcileConfirm')}
            checked={confirm.ticked}
            disabled={busy}
            onChange={(event) => confirm.setTicked(event.currentTarget.checked)}
          />
          <Group>
            <Button
              size="xs"
              color="orange"
              disabled={!confirm.ticked}
              loading={busy}
              onClick={() => void reconcile()}
              data-confirm-reconcile
            >
              {t('action.reconcile')}
            </Button>
          </Group>
        </Stack>
      )}
      {error && (
        <Alert color="red" role="alert" title={t('action.error')}>
          <Text size="sm">{error}</Text>
        </Alert>
      )}
    </Stack>
  );
}
