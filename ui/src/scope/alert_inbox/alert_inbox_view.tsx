import { Button, Group, Skeleton, Stack, Table, Tabs, Text, TextInput } from '@mantine/core';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { errorText, withQuery } from '../../api';
import { usePermissions } from '../../auth';
import { LoadFailed } from '../../components/load_failed';
import { Chip } from '../../components/metric_chip';
import { formatDateTime } from '../../i18n';
import { useAdsScope } from '../ads_scope_context';
import { usePageNavigation } from '../page_navigation';
import {
  ALERT_INBOX_KEY,
  disposeAlertTask,
  fetchAlertInbox,
  type AlertTask,
  type TaskDisposition,
} from './alert_inbox_client';
import { TaskDrawer } from './task_drawer';
import {
  severityColor,
  statusKey,
  taskFilters,
  visibleTasks,
  type TaskFilter,
} from './inbox_rules';

export const ALERT_MANAGE = 'ads:alert:manage';

export interface AlertInboxViewProps {
  /** The alerts history offers "All" and starts there; other inboxes start at Pending. */
  withAll?: boolean;
}

/** The alert inbox of the scope's account: filters, search, the task list and the task drawer. */
export function AlertInboxView({ withAll = false }: AlertInboxViewProps) {
  const { t, i18n } = useTranslation('ui');
  const { scope, scopedQueryKey, isScopeReady } = useAdsScope();
  const canManage = usePermissions().has(ALERT_MANAGE);
  const navigation = usePageNavigation();
  const queryClient = useQueryClient();
  const filters = taskFilters(withAll);
  const [filter, setFilter] = useState<TaskFilter>(filters[0]);
  const [search, setSearch] = useState('');
  const [opened, setOpened] = useState<AlertTask | null>(null);
  const [choice, setChoice] = useState<TaskDisposition>('resolved');
  const [notes, setNotes] = useState('');
  const [error, setError] = useState<string | null>(null);

  const accountId = scope.adAccountId;
  const ready = isScopeReady && accountId !== null;
  const tasks = useQuery({
    queryKey: scopedQueryKey(ALERT_INBOX_KEY),
    queryFn: () => fetchAlertInbox(accountId ?? ''),
    enabled: ready,
  });
  const dispose = useMutation({
    mutationFn: (input: { id: string; status: TaskDisposition; reason: string }) =>
      disposeAlertTask(input.id, input.status, input.reason),
    retry: false,
  });
  const zone = scope.timezone || 'UTC';

  // Each task starts at Resolved: a choice made for another task (Reopen needs no note) must not
  // carry over and be confirmed on this one by mistake.
  const open = (task: AlertTask) => {
    setOpened(task);
    setChoice('resolved');
    setNotes('');
    setError(null);
  };
  const close = () => {
    if (dispose.isPending) return;
    setOpened(null);
  };
  const confirm = () => {
    if (!opened) return;
    setError(null);
    dispose.mutate(
      { id: opened.id, status: choice, reason: notes.trim() },
      {
        onSuccess: () => {
          setOpened(null);
          setNotes('');
          void queryClient.invalidateQueries({ queryKey: scopedQueryKey(ALERT_INBOX_KEY) });
        },
        onError: (failure) => setError(errorText(failure)),
      },
    );
  };
  const viewAccount = () =>
    navigation.openInThisTab(
      withQuery('/dashboard', {
        overviewAccountId: accountId,
        from: scope.from,
        to: scope.to,
        attributionWindow: scope.attributionWindow || '7d',
      }),
    );

  const timeText = (value: string | null | undefined) =>
    formatDateTime(value, { timeZone: zone, language: i18n.language });
  const statusText = (status: string | null | undefined) => {
    const key = statusKey(status);
    return key ? t(key) : (status ?? '');
  };

  let body;
  if (!ready) {
    body = (
      <Text size="sm" c="dimmed">
        {t('select_an_account_to_view_tasks')}
      </Text>
    );
  } else if (tasks.isPending) {
    body = <Skeleton h={120} />;
  } else if (tasks.isError) {
    body = (
      <LoadFailed
        message={t('could_not_load_tasks')}
        retryLabel={t('retry')}
        onRetry={() => void tasks.refetch()}
      />
    );
  } else {
    const rows = visibleTasks(tasks.data, filter, search);
    body =
      rows.length === 0 ? (
        <Text size="sm" c="dimmed">
          {t('no_tasks_with_this_status_in_the_current_scope')}
        </Text>
      ) : (
        <Table striped aria-label={t('tasks_and_reminders')}>
          <Table.Thead>
            <Table.Tr>
              <Table.Th>{t('priority')}</Table.Th>
              <Table.Th>{t('issue')}</Table.Th>
              <Table.Th>{t('object')}</Table.Th>
              <Table.Th>{t('evidence_time')}</Table.Th>
              <Table.Th>{t('resolution_status')}</Table.Th>
              <Table.Th>{t('actions')}</Table.Th>
            </Table.Tr>
          </Table.Thead>
          <Table.Tbody>
            {rows.map((task) => (
              <Table.Tr key={task.id}>
                <Table.Td>
                  <Chip color={severityColor(task.severity)}>{task.severity}</Chip>
                </Table.Td>
                <Table.Td>{task.message}</Table.Td>
                <Table.Td>
                  {task.entityKind} · {task.entityId}
                </Table.Td>
                <Table.Td>{timeText(task.createdAt)}</Table.Td>
                <Table.Td>{statusText(task.status)}</Table.Td>
                <Table.Td>
                  <Button size="xs" variant="subtle" onClick={() => open(task)}>
                    {t('view_issue')}
                  </Button>
                </Table.Td>
              </Table.Tr>
            ))}
          </Table.Tbody>
        </Table>
      );
  }

  return (
    <Stack gap="sm">
      <Group justify="space-between" align="flex-end">
        <Tabs value={filter} onChange={(value) => value && setFilter(value as TaskFilter)}>
          <Tabs.List aria-label={t('task_status')}>
            {filters.map((key) => (
              <Tabs.Tab key={key} value={key}>
                {t(key)}
              </Tabs.Tab>
            ))}
          </Tabs.List>
        </Tabs>
        <Group gap="sm" align="flex-end">
          <TextInput
            label={t('search_tasks')}
            placeholder={t('issue_or_object')}
            value={search}
            onChange={(event) => setSearch(event.currentTarget.value)}
          />
          <Button variant="default" disabled={!ready} onClick={() => void tasks.refetch()}>
            {t('refresh')}
          </Button>
        </Group>
      </Group>
      {body}
      <Text size="xs" c="dimmed">
        {t('evidence_time_97')}
        {zone}
        {t('resolving_tasks_does_not_pause_ads_or_disable_alert_rules_latest_500_records')}
      </Text>
      <TaskDrawer
        task={opened}
        formatTime={timeText}
        statusText={statusText}
        choice={choice}
        notes={notes}
        canManage={canManage}
        busy={dispose.isPending}
        error={error}
        onChoice={setChoice}
        onNotes={setNotes}
        onConfirm={confirm}
        onClose={close}
        onViewAccount={viewAccount}
      />
    </Stack>
  );
}
