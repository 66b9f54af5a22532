import { Alert, Button, Group, Modal, Stack, Text, TextInput } from '@mantine/core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { expectedVersions } from '../../../api';
import type { BulkResult } from '../../../components/item_outcome';
import { formatBudget, UNAVAILABLE } from '../../../i18n';
import { readBudgetEntry } from '../budget_entry';
import { bulkCampaigns, type Campaign } from '../campaigns_client';

export interface BudgetDialogProps {
  /** The campaigns to change; the dialog is open while this is not null. */
  campaigns: Campaign[] | null;
  currency: string | null;
  onClose: () => void;
  /** The service answered: the dialog closes and the caller shows the result. */
  onDone: (result: BulkResult) => void;
}

/** One new daily budget for the selected campaigns, checked against their loaded versions. */
export function BudgetDialog({ campaigns, currency, onClose, onDone }: BudgetDialogProps) {
  const { t } = useTranslation('scope');
  const [running, setRunning] = useState(false);
  return (
    <Modal
      opened={campaigns !== null}
      onClose={() => {
        if (!running) onClose();
      }}
      closeOnClickOutside={!running}
      closeOnEscape={!running}
      withCloseButton={!running}
      title={t('budget.title')}
      size="lg"
    >
      {campaigns && (
        <BudgetForm
          campaigns={campaigns}
          currency={currency}
          running={running}
          setRunning={setRunning}
          onClose={onClose}
          onDone={onDone}
        />
      )}
    </Modal>
  );
}

interface BudgetFormProps {
  campaigns: Campaign[];
  currency: string | null;
  running: boolean;
  setRunning: (running: boolean) => void;
  onClose: () => void;
  onDone: (result: BulkResult) => void;
}

// Mounted with the dialog's content, so every opening starts with an empty entry.
function BudgetForm({
  campaigns,
  currency,
  running,
  setRunning,
  onClose,
  onDone,
}: BudgetFormProps) {
  const { t } = useTranslation(['scope', 'common']);
  const [text, setText] = useState('');
  const [failure, setFailure] = useState<string | null>(null);
  const entry = readBudgetEntry(text, currency, t);
  const newText = entry.ok ? formatBudget(entry.value, currency) : UNAVAILABLE;

  const submit = async () => {
    if (!entry.ok || running) return;
    setRunning(true);
    setFailure(null);
    try {
      const result = await bulkCampaigns(
        campaigns.map((campaign) => campaign.id),
        'updateBudget',
        { budget: entry.value, expectedVersions: expectedVersions(campaigns) },
      );
      setRunning(false);
      onDone(result);
    } catch (error) {
      setRunning(false);
      setFailure(error instanceof Error ? error.message : String(error));
    }
  };

  return (
    <Stack gap="md">
      <TextInput
        label={t('budget.amount')}
        description={t('budget.hint')}
        inputMode="decimal"
        value={text}
        disabled={running}
        error={text !== '' && !entry.ok ? entry.message : undefined}
        onChange={(event) => setText(event.currentTarget.value)}
        data-autofocus
      />
      <Stack
        gap={4}
        component="ul"
        m={0}
        p={0}
        style={{ listStyle: 'none' }}
        aria-label={t('budget.preview')}
      >
        {campaigns.map((campaign) => (
          <Text key={campaign.id} component="li" size="sm">
            {`${campaign.campaignName ?? campaign.id}: ${formatBudget(campaign.budgetAmount, currency)} → ${newText}`}
          </Text>
        ))}
      </Stack>
      {failure && (
        <Alert color="red" variant="light">
          {failure}
        </Alert>
      )}
      <Group justify="flex-end">
        <Button variant="default" onClick={onClose} disabled={running}>
          {t('budget.cancel')}
        </Button>
        <Button onClick={() => void submit()} disabled={!entry.ok} loading={running}>
          {t('budget.confirm')}
        </Button>
      </Group>
    </Stack>
  );
}
