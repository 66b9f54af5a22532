import { Accordion, Alert, Button, Stack, Table, Text } from '@mantine/core';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  errorText,
  EXECUTIONS_KEY,
  fetchExecutions,
  reconcileExecution,
  RULES_KEY,
  type RuleExecution,
} from '../../api';
import { LoadFailed } from '../../components/load_failed';
import { formatDateTime } from '../../i18n';
import { OperationLogView, useAdsScope, viewerZone } from '../../scope';
import { shown, valuesText, vocabulary } from './rule_texts';

const UNCONFIRMED = ['pending', 'unknown'];

/** Live executions; those the platform never confirmed are reconciled by hand, never retried. */
export function ExecutionsTab({ canManage }: { canManage: boolean }) {
  const { t, i18n } = useTranslation(['automation', 'ui']);
  const { scope, scopedQueryKey } = useAdsScope();
  const queryClient = useQueryClient();
  const [status, setStatus] = useState<string | null>(null);
  const executions = useQuery({
    queryKey: scopedQueryKey(EXECUTIONS_KEY),
    queryFn: () => fetchExecutions(scope.adAccountId),
    retry: false,
  });
  const reconcile = useMutation({
    mutationFn: (execution: RuleExecution & { entityId: string }) =>
      reconcileExecution(execution.entityId, execution.id),
    retry: false,
    // Only a recorded reconciliation changes what the lists show.
    onSuccess: () =>
      Promise.all([
        queryClient.invalidateQueries({ queryKey: scopedQueryKey(EXECUTIONS_KEY) }),
        queryClient.invalidateQueries({ queryKey: scopedQueryKey(RULES_KEY) }),
      ]),
  });

  const runReconcile = (execution: RuleExecution) => {
    setStatus(null);
    // Without its rule the call would name no rule at all; the service could only refuse it.
    const ruleId = String(execution.entityId ?? '').trim();
    if (!ruleId) {
      setStatus(t('automation:recovery.noRule'));
      return;
    }
    reconcile.mutate(
      { ...execution, entityId: ruleId },
      {
        onSuccess: (record) =>
          setStatus(
            record.afterData?.status === 'reconciled_match'
              ? t('automation:recovery.matched')
              : t('automation:recovery.different'),
          ),
        onError: (error) => setStatus(errorText(error)),
      },
    );
  };

  const rows = executions.data ?? [];
  return (
    <Stack gap="sm">
      <Text fw={600}>{t('automation:recovery.title')}</Text>
      <Alert color="yellow" variant="light">
        {t('automation:recovery.note')}
      </Alert>
      {status && (
        <Text size="sm" role="status">
          {status}
        </Text>
      )}
      {executions.isError ? (
        <LoadFailed
          message={t('automation:recovery.error')}
          retryLabel={t('automation:recovery.retry')}
          onRetry={() => void executions.refetch()}
        />
      ) : executions.isPending ? null : rows.length === 0 ? (
        <Text size="sm" c="dimmed">
          {t('automation:recovery.empty')}
        </Text>
      ) : (
        <Table aria-label={t('automation:recovery.title')}>
          <Table.Thead>
            <Table.Tr>
              {['time', 'rule', 'object', 'target', 'status', 'observed', 'action'].map((key) => (
                <Table.Th key={key}>{t(`automation:recovery.${key}`)}</Table.Th>
              ))}
            </Table.Tr>
          </Table.Thead>
          <Table.Tbody>
            {rows.map((execution) => {
              const after = execution.afterData ?? {};
              const open = UNCONFIRMED.includes(after.status ?? '');
              return (
                <Table.Tr key={String(execution.id)}>
                  <Table.Td>
                    {formatDateTime(execution.performedAt, {
                      timeZone: viewerZone(),
                      language: i18n.language,
                    })}
                  </Table.Td>
                  <Table.Td>{execution.ruleName || shown(execution.entityId)}</Table.Td>
                  <Table.Td>{after.objectName || shown(after.objectId)}</Table.Td>
                  <Table.Td>{valuesText(t, after.patch, scope.currency)}</Table.Td>
                  <Table.Td>{vocabulary(t, 'recovery.states', after.status)}</Table.Td>
                  <Table.Td>{valuesText(t, after.observed, scope.currency)}</Table.Td>
                  <Table.Td>
                    {open && canManage ? (
                      <Button
                        size="xs"
                        variant="light"
                        color="orange"
                        loading={reconcile.isPending && reconcile.variables?.id === execution.id}
                        disabled={reconcile.isPending}
                        onClick={() => runReconcile(execution)}
                      >
                        {t('automation:recovery.reconcile')}
                      </Button>
                    ) : null}
                  </Table.Td>
                </Table.Tr>
              );
            })}
          </Table.Tbody>
        </Table>
      )}
      <Accordion variant="contained">
        <Accordion.Item value="logs">
          <Accordion.Control>{t('automation:recovery.allLogs')}</Accordion.Control>
          <Accordion.Panel>
            <OperationLogView embedded entityKind="automation_rule" />
          </Accordion.Panel>
        </Accordion.Item>
      </Accordion>
    </Stack>
  );
}
