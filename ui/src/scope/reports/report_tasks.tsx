import { Alert, Badge, Button, Center, Group, Loader, Stack, Table, Text } from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { errorMessage } from '../../components/resource_table/error_message';
import { formatDateTime, UNAVAILABLE } from '../../i18n';
import { useAdsScope } from '../ads_scope_context';
import { usePolling } from '../polling';
import { taskStageText, tasksOfType, type ReportAdType, type ReportTask } from './report_kinds';
import { fetchReportTasks, retryReportTask, TASK_POLL_MS, TASKS_KEY } from './reports_client';
import { useKindText } from './use_kind_text';

export interface ReportTasksProps {
  adType: ReportAdType;
  /** Holds `ads:report:read`: without it nothing is fetched and nothing can be retried. */
  allowed: boolean;
  /** A failed retry reports its error here. */
  onMessage: (message: string | null) => void;
}

const STAGE_COLOR: Record<string, string> = { failed: 'red', completed: 'green' };

/** The account's report tasks of this ad type, polled every 5 s while shown, with retries. */
export function ReportTasks({ adType, allowed, onMessage }: ReportTasksProps) {
  const { t } = useTranslation('reports');
  const { scope, scopedQueryKey, isScopeReady } = useAdsScope();
  const kindText = useKindText();
  const [retrying, setRetrying] = useState<ReadonlySet<string>>(new Set());
  const polling = usePolling<ReportTask[]>({ intervalMs: TASK_POLL_MS, enabled: allowed });
  const tasks = useQuery({
    queryKey: scopedQueryKey([TASKS_KEY]),
    queryFn: () => fetchReportTasks(scope.adAccountId),
    enabled: allowed && isScopeReady,
    ...polling,
  });
  const shown = tasksOfType(tasks.data ?? [], adType);

  const mark = (id: string, busy: boolean) =>
    setRetrying((now) => {
      const next = new Set(now);
      if (busy) next.add(id);
      else next.delete(id);
      return next;
    });

  const retry = async (task: ReportTask) => {
    if (!scope.adAccountId || retrying.has(task.id)) return;
    mark(task.id, true);
    try {
      await retryReportTask(scope.adAccountId, task.id);
      await tasks.refetch();
    } catch (error) {
      onMessage(errorMessage(error));
    } finally {
      mark(task.id, false);
    }
  };

  const stageText = (task: ReportTask) => {
    const stage = taskStageText(task);
    return stage.key ? t(stage.key) : stage.raw;
  };

  return (
    <Stack gap="sm">
      <Group gap="sm">
        <Button
          variant="default"
          disabled={!allowed}
          loading={tasks.isFetching}
          onClick={() => void tasks.refetch()}
        >
          {t('workbench.refreshTasks')}
        </Button>
        <Text size="sm" c="dimmed">
          {t('workbench.historyNote')}
        </Text>
      </Group>
      {!allowed ? null : tasks.isError ? (
        <Alert color="red" variant="light" title={t('workbench.taskError')}>
          <Button size="xs" variant="light" color="red" onClick={() => void tasks.refetch()}>
            {t('workbench.retry')}
          </Button>
        </Alert>
      ) : tasks.isPending ? (
        <Center py="xl">
          <Loader size="sm" />
        </Center>
      ) : shown.length === 0 ? (
        <Text c="dimmed">{t('workbench.emptyTasks')}</Text>
      ) : (
        <Table aria-label={t('workbench.tasks')} striped>
          <Table.Thead>
            <Table.Tr>
              <Table.Th>{t('workbench.taskDimension')}</Table.Th>
              <Table.Th>{t('workbench.range')}</Table.Th>
              <Table.Th>{t('workbench.stage')}</Table.Th>
              <Table.Th>{t('workbench.updated')}</Table.Th>
              <Table.Th>{t('workbench.action')}</Table.Th>
            </Table.Tr>
          </Table.Thead>
          <Table.Tbody>
            {shown.map((task) => (
              <Table.Tr key={task.id} data-task-id={task.id}>
                <Table.Td>
                  <Text size="sm">{kindText(task.reportKind) ?? UNAVAILABLE}</Text>
                  <Text size="xs" c="dimmed">
                    {task.id}
                  </Text>
                </Table.Td>
                <Table.Td>{`${task.from ?? UNAVAILABLE} – ${task.to ?? UNAVAILABLE}`}</Table.Td>
                <Table.Td>
                  <Badge color={STAGE_COLOR[task.status] ?? 'gray'} variant="light">
                    {stageText(task)}
                  </Badge>
                  {task.queueUnavailable && (
                    <Text size="xs" c="orange">
                      {t('workbench.queueUnavailable')}
                    </Text>
                  )}
                  {task.error && (
                    <Text size="xs" c="dimmed">
                      {task.error}
                    </Text>
                  )}
                </Table.Td>
                <Table.Td>{formatDateTime(task.updatedAt)}</Table.Td>
                <Table.Td>
                  {task.status === 'failed' ? (
                    <Button
                      size="xs"
                      variant="light"
                      disabled={!allowed}
                      loading={retrying.has(task.id)}
                      onClick={() => void retry(task)}
                    >
                      {t('workbench.retryTask')}
                    </Button>
                  ) : (
                    UNAVAILABLE
                  )}
                </Table.Td>
              </Table.Tr>
            ))}
          </Table.Tbody>
        </Table>
      )}
    </Stack>
  );
}
