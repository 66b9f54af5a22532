import { Button, Checkbox, Group, Text } from '@mantine/core';
import { useState } from 'react';

/**
 * The confirmation tick of a dialog whose fields the user edits: cleared by `clear` (call it on
 * every change of a field) and by every new failed submission (`failureAttempt` counts them).
 */
export function useConfirmTick(failureAttempt: number) {
  const [ticked, setTicked] = useState(false);
  const [seenAttempt, setSeenAttempt] = useState(failureAttempt);
  if (seenAttempt !== failureAttempt) {
    setSeenAttempt(failureAttempt);
    setTicked(false);
  }
  return { ticked, setTicked, clear: () => setTicked(false) };
}

export interface ConfirmFooterProps {
  tickLabel: string;
  ticked: boolean;
  onTick: (ticked: boolean) => void;
  busy: boolean;
  /** Why the last submission failed. */
  error?: string | null;
  /** Whether the fields (and the tick) allow submitting. */
  canSubmit: boolean;
  submitLabel: string;
  cancelLabel: string;
  onSubmit: () => void;
  onCancel: () => void;
}

/** Tick, failure line and the cancel and submit buttons under an editing dialog's fields. */
export function ConfirmFooter({
  tickLabel,
  ticked,
  onTick,
  busy,
  error,
  canSubmit,
  submitLabel,
  cancelLabel,
  onSubmit,
  onCancel,
}: ConfirmFooterProps) {
  return (
    <>
      <Checkbox
        label={tickLabel}
        checked={ticked}
        disabled={busy}
        onChange={(event) => onTick(event.currentTarget.checked)}
      />
      {error && (
        <Text size="sm" c="red" role="alert">
          {error}
        </Text>
      )}
      <Group justify="flex-end">
        <Button variant="default" onClick={onCancel} disabled={busy}>
          {cancelLabel}
        </Button>
        <Button loading={busy} disabled={!canSubmit} onClick={onSubmit}>
          {submitLabel}
        </Button>
      </Group>
    </>
  );
}
