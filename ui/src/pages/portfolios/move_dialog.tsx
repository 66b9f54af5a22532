import { Modal, NativeSelect, Stack, Text } from '@mantine/core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ConfirmFooter, useConfirmTick } from '../../components/confirm_dialog';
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
  const { ticked, setTicked, clear } = useConfirmTick(failure?.attempt ?? 0);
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
            clear();
          }}
        />
        <Text size="xs" c="dimmed">
          {t('workbench.moveNotice')}
        </Text>
        <ConfirmFooter
          tickLabel={t('workbench.confirm')}
          ticked={ticked}
          onTick={setTicked}
          busy={busy}
          error={failure?.message}
          canSubmit={ticked}
          submitLabel={t('workbench.submit')}
          cancelLabel={t('workbench.cancel')}
          onSubmit={() => onSubmit(destination === UNASSIGNED ? null : destination)}
          onCancel={onCancel}
        />
      </Stack>
    </Modal>
  );
}
