import { Alert, Button, Drawer, Group, Select, Stack, Text, Textarea } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import type { AlertTask, TaskDisposition } from './alert_inbox_client';
import { canConfirm, MAX_NOTES } from './inbox_rules';

export interface TaskDrawerProps {
  task: AlertTask | null;
  choice: TaskDisposition;
  notes: string;
  canManage: boolean;
  busy: boolean;
  error: string | null;
  onChoice: (choice: TaskDisposition) => void;
  onNotes: (notes: string) => void;
  onConfirm: () => void;
  onClose: () => void;
  /** Shown for account-level tasks: opens the account's overview for the scope's period. */
  onViewAccount: () => void;
}

const shown = (value: unknown) =>
  value === null || value === undefined || value === '' ? '—' : String(value);

/** One task's evidence and its disposition with a note. */
export function TaskDrawer({
  task,
  choice,
  notes,
  canManage,
  busy,
  error,
  onChoice,
  onNotes,
  onConfirm,
  onClose,
  onViewAccount,
}: TaskDrawerProps) {
  const { t } = useTranslation('ui');
  return (
    <Drawer
      opened={task !== null}
      onClose={onClose}
      // While the disposition is on its way the drawer stays, so its answer has somewhere to show.
      closeOnEscape={!busy}
      closeOnClickOutside={!busy}
      withCloseButton={!busy}
      position="right"
      title={t('issue_details')}
    >
      {task ? (
        <Stack gap="sm">
          <Text fw={600}>{task.message}</Text>
          <Text size="sm">
            {t('object')}: {task.entityKind} · {task.entityId}
          </Text>
          <Text size="sm">
            {t('metric_threshold')}: {task.metric}：{shown(task.metricValue)} /{' '}
            {shown(task.threshold)}
          </Text>
          <Text size="sm">
            {t('rules')}: {task.ruleId ?? t('no_linked_rule')}
          </Text>
          {task.entityKind === 'account' ? (
            <Group>
              <Button variant="light" size="xs" onClick={onViewAccount}>
                {t('view_account_overview')}
              </Button>
            </Group>
          ) : null}
          <Select
            label={t('resolution')}
            value={choice}
            allowDeselect={false}
            disabled={busy}
            data={[
              { value: 'resolved', label: t('resolved') },
              { value: 'ignored', label: t('ignored') },
              { value: 'open', label: t('reopen') },
            ]}
            onChange={(value) => value && onChoice(value as TaskDisposition)}
          />
          <Textarea
            label={t('resolution_notes')}
            description={t(
              'describe_the_resolution_or_reason_for_ignoring_this_will_be_recorded_in_the_activity_',
            )}
            value={notes}
            maxLength={MAX_NOTES}
            rows={3}
            disabled={busy}
            onChange={(event) => onNotes(event.currentTarget.value)}
          />
          {error ? (
            <Alert color="red" variant="light" role="alert">
              {error}
            </Alert>
          ) : null}
          <Group justify="flex-end">
            <Button
              loading={busy}
              disabled={!canConfirm(choice, notes, canManage)}
              onClick={onConfirm}
            >
              {t('confirm_resolution')}
            </Button>
          </Group>
        </Stack>
      ) : null}
    </Drawer>
  );
}
