import { Modal, Stack, Text, TextInput } from '@mantine/core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ConfirmFooter, useConfirmTick } from '../../components/confirm_dialog';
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
  const { ticked, setTicked, clear } = useConfirmTick(failure?.attempt ?? 0);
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
            clear();
          }}
        />
        <Text size="xs" c="dimmed">
          {t('workbench.noPrediction')}
        </Text>
        <ConfirmFooter
          tickLabel={t('workbench.confirm')}
          ticked={ticked}
          onTick={setTicked}
          busy={busy}
          error={failure?.message}
          canSubmit={canSubmit(text, target.current, ticked)}
          submitLabel={t('workbench.submit')}
          cancelLabel={t('workbench.cancel')}
          onSubmit={() => {
            if (value !== null) onSubmit(value);
          }}
          onCancel={onCancel}
        />
      </Stack>
    </Modal>
  );
}
