import { Button, Group, SegmentedControl, Stack, Text, Title } from '@mantine/core';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { errorText } from '../../api';
import { usePermissions } from '../../auth';
import { ScopeBar, useAdsScope } from '../../scope';
import { CompareDialog } from './compare_dialog';
import { CreateDialog, type CreateForm } from './create_dialog';
import { RestoreHistory } from './restore_history';
import { SnapshotList } from './snapshot_list';
import {
  CAMPAIGN_MANAGE,
  createSnapshot,
  fetchSnapshotCampaigns,
  reconcileRestore,
  SNAPSHOT_CAMPAIGNS_KEY,
  SNAPSHOT_CREATE,
  SNAPSHOT_HISTORY_KEY,
  SNAPSHOT_MANAGE,
  SNAPSHOT_PREVIEW_KEY,
  SNAPSHOTS_KEY,
  type RestoreHistoryEntry,
  type Snapshot,
} from './snapshots_client';

type View = 'snapshot' | 'history';

const EMPTY_FORM: CreateForm = { name: '', campaignId: null, notes: '' };

/**
 * Configuration snapshots of the tab's account: saving a campaign's synced configuration,
 * comparing and restoring chosen fields, and the restore history with reconciliation. The page is
 * rebuilt when the account changes, which closes its dialogs and clears every choice.
 */
export default function SnapshotsPage() {
  const { t } = useTranslation('snapshot');
  const { scope, scopedQueryKey, isScopeReady } = useAdsScope();
  const permissions = usePermissions();
  const canCreate = permissions.has(SNAPSHOT_CREATE);
  const canRestore = permissions.has(SNAPSHOT_MANAGE) && permissions.has(CAMPAIGN_MANAGE);
  const queryClient = useQueryClient();
  const accountId = isScopeReady ? scope.adAccountId : null;

  const [view, setView] = useState<View>('snapshot');
  const [status, setStatus] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const [form, setForm] = useState<CreateForm>(EMPTY_FORM);
  const [createError, setCreateError] = useState<string | null>(null);
  const [comparing, setComparing] = useState<Snapshot | null>(null);
  const [reconciling, setReconciling] = useState<string | null>(null);

  const campaigns = useQuery({
    queryKey: scopedQueryKey(SNAPSHOT_CAMPAIGNS_KEY),
    queryFn: () => fetchSnapshotCampaigns(accountId ?? ''),
    enabled: accountId !== null,
  });
  const campaignOptions = (campaigns.data ?? []).map((campaign) => ({
    value: campaign.id,
    label: campaign.campaignName || campaign.id,
  }));
  const campaignName = (id: string | null | undefined) =>
    campaignOptions.find((option) => option.value === id)?.label ?? id ?? '—';

  const create = useMutation({ mutationFn: createSnapshot, retry: false });
  const reconcile = useMutation({
    mutationFn: (entry: RestoreHistoryEntry) =>
      reconcileRestore(entry.afterData?.snapshotId ?? '', entry.id),
    retry: false,
  });

  const save = () => {
    if (!accountId || !form.campaignId) return;
    setCreateError(null);
    create.mutate(
      {
        snapshotName: form.name.trim(),
        campaignId: form.campaignId,
        accountId,
        notes: form.notes,
      },
      {
        onSuccess: () => {
          setCreating(false);
          setForm((current) => ({ ...current, name: '', notes: '' }));
          setStatus(t('configuration_snapshot_saved'));
          void queryClient.invalidateQueries({ queryKey: scopedQueryKey(SNAPSHOTS_KEY) });
        },
        onError: (error) => {
          setCreateError(errorText(error));
          setStatus(errorText(error));
        },
      },
    );
  };

  const startReconcile = (entry: RestoreHistoryEntry) => {
    setReconciling(entry.id);
    setStatus(null);
    reconcile.mutate(entry, {
      onSuccess: (answer) => {
        setStatus(
          t(
            answer.afterData?.status === 'reconciled_match'
              ? 'current_platform_values_match_the_restore_target_reconciliation_recorded'
              : 'current_platform_values_differ_from_the_restore_target_local_observations_updated_pre',
          ),
        );
        for (const key of [SNAPSHOT_HISTORY_KEY, SNAPSHOT_CAMPAIGNS_KEY, SNAPSHOT_PREVIEW_KEY])
          void queryClient.invalidateQueries({ queryKey: scopedQueryKey(key) });
      },
      onError: (error) => setStatus(errorText(error)),
      onSettled: () => setReconciling(null),
    });
  };

  return (
    <Stack p="md" gap="md">
      <Group justify="space-between">
        <Title order={3}>{t('configuration_snapshots')}</Title>
        <Button
          disabled={!canCreate || accountId === null}
          onClick={() => {
            setCreateError(null);
            setCreating(true);
          }}
        >
          {t('create_snapshot')}
        </Button>
      </Group>
      <ScopeBar showReportingFilters={false} />
      <SegmentedControl
        aria-label={t('snapshot_views')}
        value={view}
        onChange={(value) => setView(value === 'history' ? 'history' : 'snapshot')}
        data={[
          { value: 'snapshot', label: t('snapshot') },
          { value: 'history', label: t('restore_history') },
        ]}
        style={{ alignSelf: 'flex-start' }}
      />
      <Text size="sm" c="dimmed">
        {t('snapshots_save_the_currently_synced_campaign_configuration_compare_changes_before_res')}
      </Text>
      {status && (
        <Text size="sm" role="status">
          {status}
        </Text>
      )}
      {accountId === null ? (
        <Text size="sm" c="dimmed">
          {t('select_an_ad_account_and_marketplace')}
        </Text>
      ) : view === 'snapshot' ? (
        <SnapshotList
          accountId={accountId}
          campaignName={campaignName}
          onCompare={(snapshot) => {
            setStatus(null);
            setComparing(snapshot);
          }}
        />
      ) : (
        <RestoreHistory
          accountId={accountId}
          campaignName={campaignName}
          canReconcile={canRestore}
          reconciling={reconciling}
          onReconcile={startReconcile}
        />
      )}
      {creating && (
        <CreateDialog
          form={form}
          onChange={setForm}
          campaigns={campaignOptions}
          busy={create.isPending}
          error={createError}
          onSave={save}
          onClose={() => setCreating(false)}
        />
      )}
      {comparing && (
        <CompareDialog
          snapshotId={comparing.id}
          campaignLabel={campaignName(comparing.relatedCampaignId)}
          canRestore={canRestore}
          onStatus={setStatus}
          onClose={() => setComparing(null)}
        />
      )}
    </Stack>
  );
}
