import { Button, Checkbox, Group, Modal, NativeSelect, Stack, Text } from '@mantine/core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { DialogFailure } from './portfolio_dialog';
import type { Portfolio } from './portfolios_client';

const UNASSIGNED = '';

export interface MoveDialogProps {
  count: number;
  portfolios: Portfolio[];
  busy: boolean;
  failure: DialogFailure | null;
  /** The chosen portfolio's `id`, or null for out of every portfolio. */
  onSubmit: (destination: string | null) => void;
  onCancel: () => void;
}

/** Moves the fixed selection of campaigns into one portfolio, or out of any. */
export function MoveDialog({
  count,
  portfolios,
  busy,
  failure,
  onSubmit,
  onCancel,
}: MoveDialogProps) {
  const { t } = useTranslation('portfolio');
  const [destination, setDestination] = useState(UNASSIGNED);
  const [ticked, setTicked] = useState(false);
  const attempt = failure?.attempt ?? 0;
  const [seenAttempt, setSeenAttempt] = useState(attempt);
  if (seenAttempt !== attempt) {
    setSeenAttempt(attempt);
    setTicked(false);
  }
  return (
    <Modal
      opened
      title={t('workbench.move')}
      onClose={busy ? () => {} : onCancel}
      closeOnClickOutside={!busy}
      closeOnEscape={!busy}
      withCloseButton={!busy}
    >
      <Stack gap="sm">
        <Text size="sm">{`${count} ${t('workbench.selected')}`}</Text>
        <NativeSelect
          label={t('workbench.destination')}
          value={destination}
          disabled={busy}
          data={[
            { value: UNASSIGNED, label: t('workbench.unassigned') },
            ...portfolios.map((portfolio) => ({
              value: portfolio.id,
              label: portfolio.portfolioName || portfolio.id,
            })),
          ]}
          onChange={(event) => {
            setDestination(event.currentTarget.value);
            setTicked(false);
          }}
        />
        <Text size="xs" c="dimmed">
          {t('workbench.moveNotice')}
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
            disabled={!ticked}
            onClick={() => onSubmit(destination === UNASSIGNED ? null : destination)}
          >
            {t('workbench.submit')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
