import { Button, Group, Modal, Stack, Text } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import type { LeaveGuard } from './use_leave_guard';

export interface LeaveDialogProps {
  guard: LeaveGuard;
  /** Work is being saved or submitted: leaving waits, and the dialog cannot be dismissed. */
  busy?: boolean;
  title?: string;
  description?: string;
  busyDescription?: string;
  stayLabel?: string;
  leaveLabel?: string;
  closeErrorText?: string;
}

/** Asks whether to discard unsaved work when the page's guard holds a navigation. */
export function LeaveDialog({
  guard,
  busy = false,
  title,
  description,
  busyDescription,
  stayLabel,
  leaveLabel,
  closeErrorText,
}: LeaveDialogProps) {
  const { t } = useTranslation('common');
  return (
    <Modal
      opened={guard.held}
      title={title ?? t('leave.title')}
      onClose={() => {
        if (!busy) guard.stay();
      }}
      closeOnClickOutside={!busy}
      closeOnEscape={!busy}
      withCloseButton={!busy}
      centered
    >
      <Stack gap="md">
        <Text size="sm">
          {busy ? (busyDescription ?? t('leave.busy')) : (description ?? t('leave.description'))}
        </Text>
        {guard.closeFailed ? (
          <Text size="sm" c="red" role="alert">
            {closeErrorText ?? t('leave.closeError')}
          </Text>
        ) : null}
        <Group justify="flex-end" gap="sm">
          <Button variant="default" onClick={guard.stay}>
            {stayLabel ?? t('leave.stay')}
          </Button>
          <Button color="red" disabled={busy} onClick={guard.leave}>
            {leaveLabel ?? t('leave.discard')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
