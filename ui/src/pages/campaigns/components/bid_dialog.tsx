import { Alert, Button, Group, Modal, Select, Stack, Text, TextInput } from '@mantine/core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { computeBid, type BidDirection, type BidMode } from '../bid_modes';

export interface BidDialogProps {
  opened: boolean;
  title?: string;
  currentBid?: number | null;
  currentAcos?: number | null;
  /** True while the caller submits the confirmed bid. */
  busy?: boolean;
  onClose: () => void;
  onConfirm: (bid: number) => void;
}

/** A new bid by a fixed value, a percentage of the current bid, or a target ACoS. */
export function BidDialog(props: BidDialogProps) {
  const { t } = useTranslation('common');
  const { opened, title, busy = false, onClose } = props;
  return (
    <Modal
      opened={opened}
      onClose={() => {
        if (!busy) onClose();
      }}
      title={title ?? t('bid.title')}
    >
      {opened && <BidForm {...props} />}
    </Modal>
  );
}

function BidForm({ currentBid, currentAcos, busy = false, onClose, onConfirm }: BidDialogProps) {
  const { t } = useTranslation('common');
  const known = typeof currentBid === 'number' && currentBid > 0 ? currentBid : null;
  const [mode, setMode] = useState<BidMode>('fixed');
  const [price, setPrice] = useState(known === null ? '0.50' : known.toFixed(2));
  const [direction, setDirection] = useState<BidDirection>('down');
  const [magnitude, setMagnitude] = useState('10');
  const [targetAcos, setTargetAcos] = useState('25');
  const bid = computeBid({
    mode,
    price,
    direction,
    magnitude,
    targetAcos,
    currentBid,
    currentAcos,
  });
  const acosUnavailable =
    mode === 'acos' && (known === null || typeof currentAcos !== 'number' || !(currentAcos > 0));

  return (
    <Stack gap="md">
      <Select
        label={t('bid.modeLabel')}
        data={[
          { value: 'fixed', label: t('bid.modeFixed') },
          { value: 'percent', label: t('bid.modePercent') },
          { value: 'acos', label: t('bid.modeAcos') },
        ]}
        value={mode}
        onChange={(value) => value && setMode(value as BidMode)}
        allowDeselect={false}
      />
      {mode === 'fixed' && (
        <TextInput
          label={t('bid.priceLabel')}
          inputMode="decimal"
          value={price}
          error={bid === null ? t('bid.minimum') : undefined}
          onChange={(event) => setPrice(event.currentTarget.value)}
        />
      )}
      {mode === 'percent' && (
        <>
          <Select
            label={t('bid.directionLabel')}
            data={[
              { value: 'up', label: t('bid.up') },
              { value: 'down', label: t('bid.down') },
            ]}
            value={direction}
            onChange={(value) => value && setDirection(value as BidDirection)}
            allowDeselect={false}
          />
          <TextInput
            label={t('bid.rangeLabel')}
            inputMode="decimal"
            value={magnitude}
            onChange={(event) => setMagnitude(event.currentTarget.value)}
          />
        </>
      )}
      {mode === 'acos' && (
        <TextInput
          label={t('bid.targetAcosLabel')}
          description={t('bid.targetAcosDescription')}
          inputMode="decimal"
          value={targetAcos}
          onChange={(event) => setTargetAcos(event.currentTarget.value)}
        />
      )}
      {acosUnavailable && (
        <Alert color="yellow" variant="light">
          {t('bid.currentAcosUnavailable')}
        </Alert>
      )}
      {known !== null && (
        <Text size="sm">{`${t('bid.currentBidLabel')}: $${known.toFixed(2)}`}</Text>
      )}
      {bid !== null && (
        <Text size="sm" fw={600}>{`${t('bid.newBidLabel')}: $${bid.toFixed(2)}`}</Text>
      )}
      <Group justify="flex-end">
        <Button variant="default" onClick={onClose} disabled={busy}>
          {t('actions.cancel')}
        </Button>
        <Button
          onClick={() => bid !== null && onConfirm(bid)}
          disabled={bid === null}
          loading={busy}
        >
          {t('actions.confirmBid')}
        </Button>
      </Group>
    </Stack>
  );
}
