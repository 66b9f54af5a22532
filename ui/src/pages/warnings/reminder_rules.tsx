import {
  ActionIcon,
  Badge,
  Button,
  Group,
  Stack,
  Table,
  Text,
  TextInput,
  Tooltip,
} from '@mantine/core';
import { notifications } from '@mantine/notifications';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { errorText } from '../../api';
import { ConfirmDialog } from '../../components/confirm_dialog';
import { LoadFailed } from '../../components/load_failed';
import { ReminderDialog } from './reminder_dialog';
import {
  deleteReminder,
  fetchReminderPage,
  fetchReminderUsers,
  REMINDER_PAGE_SIZE,
  textOf,
  type ReminderRule,
} from './warnings_client';

const createdDate = (rule: ReminderRule) => {
  const text = textOf(rule, 'createTime', 'createdAt');
  const date = text ? new Date(text) : null;
  return date && !Number.isNaN(date.getTime()) ? date.toLocaleDateString() : (text ?? '');
};

/** Reminder rules with their subscribers, searched and paged by the service. */
export function ReminderRules() {
  const { t } = useTranslation('warning');
  const queryClient = useQueryClient();
  const [search, setSearch] = useState('');
  const [page, setPage] = useState(1);
  const [creating, setCreating] = useState(false);
  // Deleting stops the subscribers' notifications, so it is asked for first.
  const [deleting, setDeleting] = useState<ReminderRule | null>(null);
  const list = useQuery({
    queryKey: ['warnings-remind-list', search, page],
    queryFn: () => fetchReminderPage(search, page),
  });
  const users = useQuery({ queryKey: ['warnings-remind-users'], queryFn: fetchReminderUsers });
  const refresh = () => queryClient.invalidateQueries({ queryKey: ['warnings-remind-list'] });
  const remove = useMutation({
    mutationFn: deleteReminder,
    onSuccess: () => {
      setDeleting(null);
      notifications.show({ color: 'green', message: t('deleted') });
      void refresh();
    },
  });

  const rows = list.data?.rows ?? [];
  const total = list.data?.total ?? 0;
  const pages = Math.max(1, Math.ceil(total / REMINDER_PAGE_SIZE));
  const subscribers = users.data?.length ?? 0;

  return (
    <Stack gap="sm">
      <Group justify="space-between">
        <TextInput
          placeholder={t('search_keyword_sku_asin')}
          aria-label={t('search_keyword_sku_asin')}
          value={search}
          onChange={(event) => {
            setSearch(event.currentTarget.value);
            setPage(1);
          }}
          w={320}
        />
        <Group gap="sm">
          <Tooltip label={t('subscriber_count', { count: subscribers })}>
            <Badge variant="light" size="lg">
              {t('subscribers')} {subscribers}
            </Badge>
          </Tooltip>
          <Button onClick={() => setCreating(true)}>{t('new_reminder')}</Button>
        </Group>
      </Group>
      <Table aria-label="remind-rules" striped>
        <Table.Thead>
          <Table.Tr>
            <Table.Th>{t('profile')}</Table.Th>
            <Table.Th>{t('campaign')}</Table.Th>
            <Table.Th>{t('metric')}</Table.Th>
            <Table.Th>{t('conditions')}</Table.Th>
            <Table.Th>{t('period')}</Table.Th>
            <Table.Th>{t('threshold')}</Table.Th>
            <Table.Th>{t('created')}</Table.Th>
            <Table.Th>{t('actions')}</Table.Th>
          </Table.Tr>
        </Table.Thead>
        <Table.Tbody>
          {rows.map((rule, index) => {
            const id = rule.id;
            return (
              <Table.Tr key={id ?? `row-${index}`}>
                <Table.Td>{textOf(rule, 'profileid', 'profileId') ?? ''}</Table.Td>
                <Table.Td>
                  {textOf(rule, 'campaignName', 'campaingsid', 'campaignId') ?? ''}
                </Table.Td>
                <Table.Td>{(rule.quota ?? '').toUpperCase()}</Table.Td>
                <Table.Td>{rule.fcondition === 'lg' ? t('above_532') : t('below_533')}</Table.Td>
                <Table.Td>
                  {textOf(rule, 'days') ?? ''} {t('days')}
                </Table.Td>
                <Table.Td>{textOf(rule, 'amount') ?? ''}</Table.Td>
                <Table.Td>{createdDate(rule)}</Table.Td>
                <Table.Td>
                  {id !== undefined && (
                    <ActionIcon
                      variant="subtle"
                      color="red"
                      aria-label={t('delete')}
                      loading={remove.isPending && remove.variables === id}
                      onClick={() => {
                        remove.reset();
                        setDeleting(rule);
                      }}
                    >
                      ×
                    </ActionIcon>
                  )}
                </Table.Td>
              </Table.Tr>
            );
          })}
        </Table.Tbody>
      </Table>
      {list.isError && (
        <LoadFailed
          message={t('load_failed.reminders')}
          retryLabel={t('load_failed.retry')}
          onRetry={() => void list.refetch()}
        />
      )}
      {rows.length === 0 && list.isSuccess && (
        <Text size="sm" c="dimmed">
          {total === 0 && search.trim() === ''
            ? t('no_reminder_rules_select_new_reminder_to_create_one')
            : t('no_rules')}
        </Text>
      )}
      {total > REMINDER_PAGE_SIZE && (
        <Group gap="sm">
          <Button variant="default" disabled={page <= 1} onClick={() => setPage(page - 1)}>
            {t('previous')}
          </Button>
          <Text size="sm" data-testid="remind-paging">
            {t('paging.page')}
            {page} / {pages}
            {t('paging.total')}
            {total}
            {t('paging.records')}
          </Text>
          <Button variant="default" disabled={page >= pages} onClick={() => setPage(page + 1)}>
            {t('next')}
          </Button>
        </Group>
      )}
      <ConfirmDialog
        opened={deleting !== null}
        title={t('delete_reminder.title')}
        confirmLabel={t('delete_reminder.confirm')}
        cancelLabel={t('delete_reminder.cancel')}
        danger
        busy={remove.isPending}
        error={remove.isError ? errorText(remove.error) || t('delete_failed') : null}
        onConfirm={() => {
          if (deleting?.id !== undefined) remove.mutate(deleting.id);
        }}
        onClose={() => setDeleting(null)}
      >
        <Text size="sm">
          {t('delete_reminder.body', {
            metric: (deleting?.quota ?? '').toUpperCase(),
            campaign: deleting
              ? (textOf(deleting, 'campaignName', 'campaingsid', 'campaignId') ?? '')
              : '',
          })}
        </Text>
      </ConfirmDialog>
      <ReminderDialog
        opened={creating}
        onClose={() => setCreating(false)}
        onCreated={() => {
          setCreating(false);
          void refresh();
        }}
      />
    </Stack>
  );
}
