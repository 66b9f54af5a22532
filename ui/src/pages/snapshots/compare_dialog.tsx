import { Alert, Button, Checkbox, Group, Loader, Modal, Stack, Table, Text } from '@mantine/core';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { isApiError, errorText, useRequestKey } from '../../api';
import { formatDateTime } from '../../i18n';
import { useAdsScope } from '../../scope';
import {
  fieldText,
  reasonText,
  restoreItemKey,
  restoreItemText,
  restoreOutcome,
  valueText,
  type RestoreOutcome,
} from './snapshot_texts';
import {
  fetchRestorePreview,
  restoreSnapshot,
  SNAPSHOT_HISTORY_KEY,
  SNAPSHOT_PREVIEW_KEY,
  type PreviewRow,
} from './snapshots_client';

export interface CompareDialogProps {
  snapshotId: string;
  /** The campaign's name (or id) as the list shows it, until the preview names it. */
  campaignLabel: string;
  canRestore: boolean;
  /** The page's status line. */
  onStatus: (text: string | null) => void;
  onClose: () => void;
}

const canTick = (row: PreviewRow) => row.restorable && row.changed;

// A refusal (bad request, conflict, no permission) comes before anything is written; any other
// failure may have left the platform changed.
const wasRefused = (error: unknown) =>
  isApiError(error) && error.status >= 400 && error.status < 500 && error.status !== 408;

/**
 * A snapshot beside the campaign's current configuration, field by field, and the restore of the
 * chosen fields. The request key stays the same for repeated submissions of one selection of one
 * preview version and is drawn anew whenever the selection or the compared version changes.
 */
export function CompareDialog({
  snapshotId,
  campaignLabel,
  canRestore,
  onStatus,
  onClose,
}: CompareDialogProps) {
  const { t, i18n } = useTranslation('snapshot');
  const { scope, scopedQueryKey } = useAdsScope();
  const queryClient = useQueryClient();
  const preview = useQuery({
    queryKey: scopedQueryKey([SNAPSHOT_PREVIEW_KEY, snapshotId]),
    queryFn: () => fetchRestorePreview(snapshotId),
    retry: false,
    refetchOnWindowFocus: false,
  });
  const version = preview.data?.expectedVersion ?? null;
  const [chosen, setChosen] = useState<string[]>([]);
  const [confirmed, setConfirmed] = useState(false);
  const [result, setResult] = useState<RestoreOutcome | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  // A new preview version starts over: nothing chosen, nothing confirmed, no result.
  const [seenVersion, setSeenVersion] = useState(version);
  if (seenVersion !== version) {
    setSeenVersion(version);
    setChosen([]);
    setConfirmed(false);
    setResult(null);
  }
  const requestKey = useRequestKey({ snapshotId, version, fields: chosen });
  const restore = useMutation({
    mutationFn: restoreSnapshot,
    // An unconfirmed restore is reconciled from the history, never sent again on its own.
    retry: false,
  });
  const running = restore.isPending;
  const rows = preview.data?.rows ?? [];

  const toggle = (field: string, on: boolean) => {
    setConfirmed(false);
    setChosen((current) => {
      const next = on ? [...current, field] : current.filter((name) => name !== field);
      // Row order, so the same selection is always the same submission.
      return rows.map((row) => row.field).filter((name) => next.includes(name));
    });
  };

  const submit = () => {
    if (!version) return;
    setFailure(null);
    onStatus(null);
    restore.mutate(
      { snapshotId, fields: chosen, expectedVersion: version, requestKey },
      {
        onSuccess: (answer) => {
          setConfirmed(false);
          setResult(restoreOutcome(answer, chosen));
          void queryClient.invalidateQueries({ queryKey: scopedQueryKey(SNAPSHOT_HISTORY_KEY) });
        },
        onError: (error) => {
          setConfirmed(false);
          const text = t(wasRefused(error) ? 'restore_refused' : 'restore_unconfirmed', {
            error: errorText(error),
          });
          setFailure(text);
          onStatus(text);
        },
      },
    );
  };

  const previewAgain = () => {
    setConfirmed(false);
    setResult(null);
    setFailure(null);
    void preview.refetch();
  };

  const title = `${t('compare_and_restore_294')}${preview.data?.campaignName || campaignLabel}`;
  return (
    <Modal
      opened
      size="xl"
      title={title}
      onClose={running ? () => {} : onClose}
      closeOnClickOutside={!running}
      closeOnEscape={!running}
      withCloseButton={!running}
    >
      <Stack gap="sm">
        {preview.isPending ? (
          <Loader size="sm" aria-label={t('restore_differences')} />
        ) : preview.isError ? (
          <Alert color="red" variant="light" role="alert">
            {errorText(preview.error)}
          </Alert>
        ) : (
          <>
            <Text size="sm">
              {t('current_synced_configuration_time')}
              {formatDateTime(preview.data.expectedVersion, {
                timeZone: scope.timezone,
                language: i18n.language,
              })}
            </Text>
            <Table aria-label={t('restore_differences')} striped>
              <Table.Thead>
                <Table.Tr>
                  <Table.Th>{t('select')}</Table.Th>
                  <Table.Th>{t('field')}</Table.Th>
                  <Table.Th>{t('current_configuration')}</Table.Th>
                  <Table.Th>{t('snapshot_configuration')}</Table.Th>
                  <Table.Th>{t('restorability')}</Table.Th>
                </Table.Tr>
              </Table.Thead>
              <Table.Tbody>
                {rows.map((row) => (
                  <Table.Tr key={row.field}>
                    <Table.Td>
                      <Checkbox
                        aria-label={t('restore_field', { field: fieldText(row.field, t) })}
                        checked={chosen.includes(row.field)}
                        disabled={!canTick(row) || running || result !== null}
                        onChange={(event) => toggle(row.field, event.currentTarget.checked)}
                      />
                    </Table.Td>
                    <Table.Td>{fieldText(row.field, t)}</Table.Td>
                    <Table.Td style={{ wordBreak: 'break-word' }}>
                      {valueText(row.current)}
                    </Table.Td>
                    <Table.Td style={{ wordBreak: 'break-word' }}>{valueText(row.saved)}</Table.Td>
                    <Table.Td>
                      {row.reason
                        ? reasonText(row.reason, t)
                        : t(row.changed ? 'restorable' : 'unchanged')}
                    </Table.Td>
                  </Table.Tr>
                ))}
              </Table.Tbody>
            </Table>
            <Checkbox
              label={`${t('i_have_checked_the_account_campaign_and')}${chosen.length}${t(
                'fields_and_confirm_restoring_them',
              )}`}
              checked={confirmed}
              disabled={chosen.length === 0 || running || result !== null}
              onChange={(event) => setConfirmed(event.currentTarget.checked)}
            />
          </>
        )}
        {result && (
          <Stack gap={4} aria-label={t('restore_result')} role="list">
            {result.items.map((item) => (
              <Group key={item.field} gap="sm" role="listitem">
                <Text size="sm" fw={500}>
                  {fieldText(item.field, t)}
                </Text>
                <Text size="sm" data-outcome={restoreItemKey(item)}>
                  {restoreItemText(item, t)}
                </Text>
              </Group>
            ))}
            {!result.reported && (
              <Text size="sm" c="orange">
                {t('restore_answer_without_fields')}
              </Text>
            )}
          </Stack>
        )}
        {failure && (
          <Text size="sm" c="red" role="alert">
            {failure}
          </Text>
        )}
        <Group justify="flex-end">
          <Button variant="default" onClick={previewAgain} disabled={running}>
            {t('preview_again')}
          </Button>
          <Button variant="default" onClick={onClose} disabled={running}>
            {t('close')}
          </Button>
          <Button
            loading={running}
            disabled={
              !confirmed || chosen.length === 0 || result !== null || !canRestore || !version
            }
            onClick={submit}
          >
            {t('confirm_restore')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
