import { Button, Group, SegmentedControl, Stack, Text, Title } from '@mantine/core';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useSearchParams } from 'react-router';
import { errorText } from '../../api';
import { usePermissions } from '../../auth';
import { ConfirmDialog } from '../../components/confirm_dialog';
import { ALERT_MANAGE, AlertInboxView, ScopeBar, useAdsScope } from '../../scope';
import {
  ALERT_CONFIGS_KEY,
  deleteAlertConfig,
  fetchAlertConfigs,
  saveAlertConfig,
  type AlertRule,
} from './alerts_client';
import { RuleEditor } from './rule_editor';
import { RuleList } from './rule_list';

type View = 'config' | 'history';

/** Alert rules of the scope's account and the inbox of the tasks they opened. */
export default function AlertsPage() {
  const { t } = useTranslation('ui');
  const { scope, scopedQueryKey, isScopeReady } = useAdsScope();
  const canManage = usePermissions().has(ALERT_MANAGE);
  const queryClient = useQueryClient();
  const [params, setParams] = useSearchParams();
  const view: View = params.get('view') === 'history' ? 'history' : 'config';
  // The rule being edited: undefined when the editor is closed, null for a new rule.
  const [editing, setEditing] = useState<AlertRule | null | undefined>(undefined);
  const [saveError, setSaveError] = useState<string | null>(null);
  const [deleting, setDeleting] = useState<AlertRule | null>(null);
  const [deleteError, setDeleteError] = useState<string | null>(null);

  const accountId = scope.adAccountId;
  const ready = isScopeReady && accountId !== null;
  const rules = useQuery({
    queryKey: scopedQueryKey(ALERT_CONFIGS_KEY),
    queryFn: () => fetchAlertConfigs(accountId ?? ''),
    enabled: ready && view === 'config',
  });
  const refetchRules = () =>
    queryClient.invalidateQueries({ queryKey: scopedQueryKey(ALERT_CONFIGS_KEY) });
  const save = useMutation({
    mutationFn: (form: AlertRule) => saveAlertConfig(form, accountId ?? ''),
    retry: false,
  });
  const remove = useMutation({ mutationFn: deleteAlertConfig, retry: false });

  const openEditor = (rule: AlertRule | null) => {
    setSaveError(null);
    setEditing(rule);
  };
  const submit = (form: AlertRule) => {
    setSaveError(null);
    save.mutate(form, {
      onSuccess: () => {
        setEditing(undefined);
        void refetchRules();
      },
      onError: (error) => setSaveError(errorText(error)),
    });
  };
  const confirmDelete = () => {
    if (!deleting?.id) return;
    setDeleteError(null);
    remove.mutate(deleting.id, {
      onSuccess: () => {
        setDeleting(null);
        void refetchRules();
      },
      onError: (error) => setDeleteError(errorText(error)),
    });
  };
  const setView = (next: string) =>
    setParams(
      (current) => {
        const query = new URLSearchParams(current);
        query.set('view', next);
        return query;
      },
      { replace: true },
    );

  return (
    <Stack p="md" gap="md">
      <Group justify="space-between">
        <Title order={3}>{t('alert_rules')}</Title>
        <Button disabled={!ready || !canManage} onClick={() => openEditor(null)}>
          {t('new_alert')}
        </Button>
      </Group>
      <ScopeBar showReportingFilters={false} />
      <SegmentedControl
        aria-label={t('alert_views')}
        value={view}
        onChange={setView}
        data={[
          { value: 'config', label: t('alert_configuration') },
          { value: 'history', label: t('trigger_history') },
        ]}
        style={{ alignSelf: 'flex-start' }}
      />
      {view === 'history' ? (
        <AlertInboxView withAll />
      ) : ready ? (
        <RuleList
          rules={rules}
          canManage={canManage}
          onEdit={openEditor}
          onDelete={(rule) => {
            setDeleteError(null);
            setDeleting(rule);
          }}
        />
      ) : (
        <Text size="sm" c="dimmed">
          {t('select_an_ad_account_and_marketplace')}
        </Text>
      )}
      {editing !== undefined ? (
        <RuleEditor
          rule={editing}
          busy={save.isPending}
          error={saveError}
          onSave={submit}
          onClose={() => setEditing(undefined)}
        />
      ) : null}
      <ConfirmDialog
        opened={deleting !== null}
        title={t('delete_alert')}
        danger
        busy={remove.isPending}
        error={deleteError}
        confirmLabel={t('delete')}
        onConfirm={confirmDelete}
        onClose={() => setDeleting(null)}
      >
        <Text size="sm">{t('delete_alert_confirm', { name: deleting?.ruleName ?? '' })}</Text>
      </ConfirmDialog>
    </Stack>
  );
}
