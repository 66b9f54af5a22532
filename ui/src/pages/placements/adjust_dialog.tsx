import { Button, Checkbox, Group, Modal, Stack, Text, TextInput } from '@mantine/core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { canSubmit, parsePercentage } from './placement_rules';

export interface AdjustTarget {
  campaignName: string;
  placement: string;
  current: number;
}

export interface AdjustDialogProps {
  target: AdjustTarget;
  busy: boolean;
  /** Why the last submission did not settle, shown in the dialog; `attempt` counts failures. */
  failure: { message: string; attempt: number } | null;
  onSubmit: (percentage: number) => void;
  /** Closes and re-reads the configuration. */
  onCancel: () => void;
}

/**
 * The new percentage of one placement. A fresh dialog starts from the current percentage with the
 * box unticked; editing the value or a failed submission clears the tick again.
 */
export function AdjustDialog({ target, busy, failure, onSubmit, onCancel }: AdjustDialogProps) {
  const { t } = useTranslation('placement');
  const [text, setText] = useState(String(target.current));
  const [ticked, setTicked] = useState(false);
  const attempt = failure?.attempt ?? 0;
  const [seenAttempt, setSeenAttempt] = useState(attempt);
  if (seenAttempt !== attempt) {
    setSeenAttempt(attempt);
    setTicked(false);
  }
  const value = parsePercentage(text);
  const shown = value === null ? text.trim() : String(value);
  return (
    <Modal
      opened
      title={t('workbench.adjust')}
      onClose={busy ? () => {} : onCancel}
      closeOnClickOutside={!busy}
      closeOnEscape={!busy}
      withCloseButton={!busy}
    >
      <Stack gap="sm">
        <Text size="sm" fw={500}>
          {target.campaignName} · {t(`workbench.${target.placement}`, target.placement)}
        </Text>
        <Text size="sm">
          {t('workbench.current')}: {target.current}% → {shown}%
        </Text>
        <TextInput
          label={t('workbench.percentage')}
          inputMode="numeric"
          value={text}
          disabled={busy}
          error={value === null ? t('workbench.invalid') : undefined}
          onChange={(event) => {
            setText(event.currentTarget.value);
            setTicked(false);
          }}
        />
        <Text size="xs" c="dimmed">
          {t('workbench.noPrediction')}
        </Text>
        <Checkbox
          label={t('workbench.confirm')}
          checked={ticked}
          disabled={busy}
          onChange={(event) => setTicked(event.currentTarget.checked)}
        />
        {failure && (
          <Text size="sm" c="red" role="alert">
            {failure.message}
          </Text>
        )}
        <Group justify="flex-end">
          <Button variant="default" onClick={onCancel} disabled={busy}>
            {t('workbench.cancel')}
          </Button>
          <Button
            loading={busy}
            disabled={!canSubmit(text, target.current, ticked)}
            onClick={() => {
              if (value !== null) onSubmit(value);
            }}
          >
            {t('workbench.submit')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
