import { Alert, Button, Checkbox, Group, Stack, Text, TextInput } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import type { CreationWizard } from './use_creation_wizard';
import { isPlatformIdText } from './wizard_model';

/** Whether a preview can still be confirmed: it expires at `previewExpiresAt`. */
export function previewValid(expiresAt: string | null | undefined, now = Date.now()): boolean {
  if (!expiresAt) return false;
  const at = Date.parse(expiresAt);
  return Number.isFinite(at) && at > now;
}

/** What the open job allows next: confirming its preview, or settling its outcome. */
export function JobActions({ wizard }: { wizard: CreationWizard }) {
  const { t } = useTranslation('creation');
  const { job, busy, locked } = wizard;
  if (!job) return null;
  const confirmable = job.status === 'ready' && !locked && previewValid(job.previewExpiresAt);
  return (
    <Stack gap="sm">
      {job.status === 'ready' && !confirmable ? (
        <Text size="sm" c="orange">
          {t('previewExpired')}
        </Text>
      ) : null}
      {confirmable ? (
        <>
          <Checkbox
            label={t('approval')}
            checked={wizard.approved}
            onChange={(event) => wizard.setApproved(event.currentTarget.checked)}
          />
          <Group>
            <Button disabled={!wizard.approved || busy} onClick={wizard.confirm}>
              {t('submit')}
            </Button>
          </Group>
        </>
      ) : null}
      {job.status === 'failed' ? (
        <Group>
          <Button disabled={busy} onClick={wizard.retry}>
            {t('retry')}
          </Button>
        </Group>
      ) : null}
      {job.status === 'unknown' ? (
        <Alert color="yellow" variant="light">
          <Stack gap="sm">
            <Text size="sm">{t('reconcileHint')}</Text>
            {wizard.doubtful ? (
              <Group align="flex-end">
                <TextInput
                  label={t('receiptId')}
                  value={wizard.receiptId}
                  inputMode="numeric"
                  onChange={(event) => wizard.setReceiptId(event.currentTarget.value.trim())}
                />
                <Button
                  disabled={busy || !isPlatformIdText(wizard.receiptId)}
                  onClick={wizard.reconcile}
                >
                  {t('verifyReceipt')}
                </Button>
              </Group>
            ) : null}
            {/* With a step in doubt the service resumes only after finding it left nothing. */}
            <Group>
              <Button
                variant={wizard.doubtful ? 'default' : 'filled'}
                disabled={busy}
                onClick={wizard.recover}
              >
                {t('resumeSafe')}
              </Button>
            </Group>
          </Stack>
        </Alert>
      ) : null}
      {job.status === 'draft' || job.status === 'ready' || job.status === 'queued' ? (
        <Group>
          <Button color="red" variant="light" disabled={busy} onClick={wizard.cancel}>
            {t('cancel')}
          </Button>
        </Group>
      ) : null}
    </Stack>
  );
}
