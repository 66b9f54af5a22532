import { Alert, Button, Checkbox, Group, Paper, Stack, Text } from '@mantine/core';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  executeAction,
  previewAction,
  type ActionExecution,
  type ActionPreview,
  type InsightEvidence,
  type InsightProposal,
} from '../../api';
import { useConfirmTick } from '../../components/confirm_dialog';
import { formatDateTime } from '../../i18n';
import { failureText, STATUS_KEY, useInvalidateCampaign } from './insight_context';
import { budgetText, citedEvidence } from './insight_texts';
import { UntilExpiry } from './until_expiry';

type Step = 'preview' | 'execute';

/** One budget proposal: read the platform, review, approve and execute it once. */
export function ProposalCard({
  insightId,
  proposal,
  evidence,
}: {
  insightId: string;
  proposal: InsightProposal;
  evidence: readonly InsightEvidence[];
}) {
  const { t } = useTranslation('insight');
  const invalidate = useInvalidateCampaign();
  const [preview, setPreview] = useState<ActionPreview | null>(null);
  const [execution, setExecution] = useState<ActionExecution | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [failures, setFailures] = useState(0);
  const [busy, setBusy] = useState<Step | null>(null);
  const approval = useConfirmTick(failures);
  // Preview and execute of one card never overlap; state updates too late to stop a second press.
  const inFlight = useRef(false);

  const attempt = async (step: Step, work: () => Promise<void>) => {
    if (inFlight.current) return;
    inFlight.current = true;
    setBusy(step);
    setError(null);
    try {
      await work();
    } catch (failure) {
      setError(failureText(failure));
      setFailures((count) => count + 1);
    } finally {
      inFlight.current = false;
      setBusy(null);
      void invalidate();
    }
  };

  const readPlatform = () =>
    attempt('preview', async () => {
      setPreview(null);
      approval.clear();
      setPreview(await previewAction(insightId, proposal.id));
    });

  const execute = (chosen: ActionPreview) =>
    attempt('execute', async () => {
      setExecution(await executeAction(chosen));
    });

  const { amount, currency } = proposal.action;
  return (
    <Paper withBorder p="sm" data-proposal={proposal.id}>
      <Stack gap="xs">
        <Text fw={600} size="sm">
          {t('action.candidate')}
        </Text>
        <Text size="sm">{proposal.reason}</Text>
        <Text size="sm">
          {t('action.proposed')}: {budgetText(amount, currency)}
        </Text>
        <Text size="sm" c="dimmed">
          {t('action.evidence')}: {citedEvidence(proposal.evidenceIds, evidence)}
        </Text>
        {preview && (
          <Stack gap={4} data-preview={preview.previewId}>
            <Text size="sm" fw={500}>
              {preview.campaignName}:{' '}
              {budgetText(preview.before.budgetAmount, preview.action.currency)} →{' '}
              {budgetText(preview.action.amount, preview.action.currency)}
            </Text>
            <Text size="xs" c="dimmed">
              {t('action.expires')}: {formatDateTime(preview.expiresAt)}
            </Text>
          </Stack>
        )}
        {execution ? (
          <Text size="sm" data-execution-status={execution.status}>
            {t(STATUS_KEY[execution.status])} · {execution.executionId}
          </Text>
        ) : (
          <>
            {preview && (
              <UntilExpiry
                key={preview.previewId}
                expiresAt={preview.expiresAt}
                expired={
                  <Text size="sm" c="orange">
                    {t('action.expired')}
                  </Text>
                }
              >
                <Checkbox
                  label={t('action.approve')}
                  checked={approval.ticked}
                  disabled={busy !== null}
                  onChange={(event) => approval.setTicked(event.currentTarget.checked)}
                />
                <Group>
                  <Button
                    size="xs"
                    color="orange"
                    disabled={!approval.ticked}
                    loading={busy === 'execute'}
                    onClick={() => void execute(preview)}
                  >
                    {t('action.execute')}
                  </Button>
                </Group>
              </UntilExpiry>
            )}
            <Group>
              <Button
                size="xs"
                variant="light"
                loading={busy === 'preview'}
                disabled={busy === 'execute'}
                onClick={() => void readPlatform()}
              >
                {t('action.preview')}
              </Button>
            </Group>
          </>
        )}
        {error && (
          <Alert color="red" role="alert" title={t('action.error')}>
            <Text size="sm">{error}</Text>
          </Alert>
        )}
      </Stack>
    </Paper>
  );
}
