import { Button, Group, Modal, Select, Stack, Text, TextInput, Textarea } from '@mantine/core';
import { useTranslation } from 'react-i18next';

export const MAX_SNAPSHOT_NAME = 200;

export interface CreateForm {
  name: string;
  campaignId: string | null;
  notes: string;
}

export interface CreateDialogProps {
  form: CreateForm;
  onChange: (form: CreateForm) => void;
  campaigns: { value: string; label: string }[];
  busy: boolean;
  error: string | null;
  onSave: () => void;
  onClose: () => void;
}

export const canSaveSnapshot = (form: CreateForm) =>
  form.name.trim() !== '' && form.name.length <= MAX_SNAPSHOT_NAME && form.campaignId !== null;

/** A name, a campaign of the account and notes for a new configuration snapshot. */
export function CreateDialog({
  form,
  onChange,
  campaigns,
  busy,
  error,
  onSave,
  onClose,
}: CreateDialogProps) {
  const { t } = useTranslation('snapshot');
  return (
    <Modal
      opened
      title={t('create_configuration_snapshot')}
      onClose={busy ? () => {} : onClose}
      closeOnClickOutside={!busy}
      closeOnEscape={!busy}
      withCloseButton={!busy}
    >
      <Stack gap="sm">
        <TextInput
          label={t('snapshot_name')}
          required
          value={form.name}
          maxLength={MAX_SNAPSHOT_NAME}
          disabled={busy}
          onChange={(event) => onChange({ ...form, name: event.currentTarget.value })}
        />
        <Select
          label={t('campaign')}
          required
          description={form.campaignId === null ? t('snapshot_campaign_required') : undefined}
          data={campaigns}
          value={form.campaignId}
          searchable
          disabled={busy}
          onChange={(value) => onChange({ ...form, campaignId: value })}
        />
        <Textarea
          label={t('notes_274')}
          value={form.notes}
          disabled={busy}
          onChange={(event) => onChange({ ...form, notes: event.currentTarget.value })}
        />
        {error && (
          <Text size="sm" c="red" role="alert">
            {error}
          </Text>
        )}
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose} disabled={busy}>
            {t('close')}
          </Button>
          <Button loading={busy} disabled={!canSaveSnapshot(form)} onClick={onSave}>
            {t('save_snapshot')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
