import { Alert, Button, Checkbox, Group, Modal, Stack, Text } from '@mantine/core';
import { type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useConfirmTick } from './confirm_footer';

export interface ConfirmDialogProps {
  opened: boolean;
  title: string;
  /** What will happen; shown above the tick. */
  children?: ReactNode;
  /** Risky submissions name what the user must tick before confirming. */
  tickLabel?: string;
  confirmLabel?: string;
  cancelLabel?: string;
  /** A destructive change: the confirm button is red. */
  danger?: boolean;
  /** The change is not allowed for this subject: the dialog explains, but cannot confirm. */
  confirmDisabled?: boolean;
  /** The submission runs: the dialog cannot be dismissed and confirms nothing twice. */
  busy?: boolean;
  /** Why the last submission failed, shown in the dialog. */
  error?: string | null;
  /** Counts failed submissions; each new failure clears the tick. */
  failureAttempt?: number;
  onConfirm: () => void;
  onClose: () => void;
}

function TickedConfirm({
  children,
  tickLabel,
  confirmLabel,
  cancelLabel,
  danger = false,
  confirmDisabled = false,
  busy = false,
  error,
  failureAttempt = 0,
  onConfirm,
  onClose,
}: Omit<ConfirmDialogProps, 'opened' | 'title'>) {
  const { t } = useTranslation('common');
  // A fresh dialog starts unticked: this component is rebuilt every time it opens.
  const { ticked, setTicked } = useConfirmTick(failureAttempt);
  const needsTick = tickLabel !== undefined;
  return (
    <Stack gap="md">
      {children}
      {needsTick ? (
        <Checkbox
          label={tickLabel}
          checked={ticked}
          disabled={busy}
          onChange={(event) => setTicked(event.currentTarget.checked)}
        />
      ) : null}
      {error ? (
        <Alert color="red" variant="light" role="alert">
          <Text size="sm">{error}</Text>
        </Alert>
      ) : null}
      <Group justify="flex-end" gap="sm">
        <Button variant="default" onClick={onClose} disabled={busy}>
          {cancelLabel ?? t('confirm.cancel')}
        </Button>
        <Button
          color={danger ? 'red' : undefined}
          loading={busy}
          disabled={confirmDisabled || (needsTick && !ticked)}
          onClick={() => {
            if (!busy && !confirmDisabled) onConfirm();
          }}
        >
          {confirmLabel ?? t('confirm.confirm')}
        </Button>
      </Group>
    </Stack>
  );
}

/**
 * Asks before a change is submitted. With `tickLabel` the user must tick an explicit box first;
 * while the submission runs the dialog stays open.
 */
export function ConfirmDialog({
  opened,
  title,
  busy = false,
  onClose,
  ...rest
}: ConfirmDialogProps) {
  return (
    <Modal
      opened={opened}
      title={title}
      onClose={() => {
        if (!busy) onClose();
      }}
      closeOnClickOutside={!busy}
      closeOnEscape={!busy}
      withCloseButton={!busy}
      centered
    >
      {opened ? <TickedConfirm busy={busy} onClose={onClose} {...rest} /> : null}
    </Modal>
  );
}
