import { Button, Group, Modal, NumberInput, Stack, TextInput } from '@mantine/core';
import { notifications } from '@mantine/notifications';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { updateCampaign, type CampaignDetail } from './detail_client';

/** Save needs a name and a budget above zero. */
export function canSaveCampaign(name: string, budget: string | number): boolean {
  const amount = typeof budget === 'number' ? budget : Number(budget);
  return (
    name.trim() !== '' && String(budget).trim() !== '' && Number.isFinite(amount) && amount > 0
  );
}

export interface EditCampaignDialogProps {
  campaign: CampaignDetail;
  opened: boolean;
  onClose: () => void;
  onSaved: () => void;
}

/** Name and daily budget; says when only the service's own copy changed. */
export function EditCampaignDialog({
  campaign,
  opened,
  onClose,
  onSaved,
}: EditCampaignDialogProps) {
  const { t } = useTranslation('campaignDetail');
  return (
    <Modal opened={opened} onClose={onClose} title={t('editModal.title')}>
      {/* Keyed by version: the form is rebuilt on every opening and whenever the campaign changes. */}
      <EditCampaignForm
        key={campaign.updatedAt ?? ''}
        campaign={campaign}
        onClose={onClose}
        onSaved={onSaved}
      />
    </Modal>
  );
}

function EditCampaignForm({ campaign, onClose, onSaved }: Omit<EditCampaignDialogProps, 'opened'>) {
  const { t } = useTranslation(['campaignDetail', 'ui']);
  const [name, setName] = useState(campaign.campaignName ?? '');
  const [budget, setBudget] = useState<string | number>(campaign.budgetAmount ?? '');
  const [saving, setSaving] = useState(false);

  const save = async () => {
    setSaving(true);
    try {
      const pushed = await updateCampaign(campaign.id, name.trim(), Number(budget));
      notifications.show({
        color: pushed.length > 0 ? 'green' : 'yellow',
        message:
          pushed.length > 0 ? t('editModal.saved') : t('ui:only_the_local_draft_was_updated'),
      });
      onSaved();
      onClose();
    } catch (error) {
      const message = error instanceof Error ? error.message : '';
      notifications.show({ color: 'red', message: message || t('editModal.saveFailed') });
    } finally {
      setSaving(false);
    }
  };

  return (
    <Stack>
      <TextInput
        label={t('editModal.name')}
        value={name}
        onChange={(event) => setName(event.currentTarget.value)}
      />
      <NumberInput
        label={t('editModal.budget')}
        description={t('editModal.budgetHint')}
        step={0.01}
        min={0}
        decimalScale={2}
        value={budget}
        onChange={setBudget}
      />
      <Group justify="flex-end">
        <Button variant="default" onClick={onClose}>
          {t('editModal.cancel')}
        </Button>
        <Button
          disabled={!canSaveCampaign(name, budget)}
          loading={saving}
          onClick={() => void save()}
        >
          {t('editModal.save')}
        </Button>
      </Group>
    </Stack>
  );
}
