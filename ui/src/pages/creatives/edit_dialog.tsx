import { Button, Group, Modal, NativeSelect, NumberInput, Stack, TextInput } from '@mantine/core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { CREATIVE_KINDS, creativeForm, type CreativeForm, type LocalCreative } from './asset_rows';

export interface EditDialogProps {
  record: LocalCreative;
  busy: boolean;
  onSave: (form: CreativeForm) => void;
  onCancel: () => void;
}

const NUMBER_FIELDS = ['widthPx', 'heightPx', 'durationSeconds'] as const;

/** The editable fields of one local creative record. */
export function EditDialog({ record, busy, onSave, onCancel }: EditDialogProps) {
  const { t } = useTranslation('creative');
  const [form, setForm] = useState<CreativeForm>(() => creativeForm(record));
  const set = (field: keyof CreativeForm, value: string) =>
    setForm((last) => ({ ...last, [field]: value }));
  return (
    <Modal
      opened
      onClose={() => !busy && onCancel()}
      title={t('modal.editTitle')}
      centered
      closeButtonProps={{ 'aria-label': t('ui:close') }}
    >
      <Stack gap="sm">
        <NativeSelect
          label={t('fields.kind')}
          value={form.creativeKind}
          data={CREATIVE_KINDS.map((kind) => ({ value: kind, label: t(`kinds.${kind}`) }))}
          onChange={(event) => set('creativeKind', event.currentTarget.value)}
        />
        <TextInput
          label={t('fields.s3Url')}
          value={form.s3Url}
          onChange={(event) => set('s3Url', event.currentTarget.value)}
        />
        <TextInput
          label={t('fields.thumbnailUrl')}
          value={form.thumbnailUrl}
          onChange={(event) => set('thumbnailUrl', event.currentTarget.value)}
        />
        {NUMBER_FIELDS.map((field) => (
          <NumberInput
            key={field}
            label={t(`fields.${field}`)}
            description={field === 'durationSeconds' ? t('modal.durationHint') : undefined}
            min={0}
            allowNegative={false}
            value={form[field]}
            onChange={(value) => set(field, String(value))}
          />
        ))}
        <Group justify="flex-end">
          <Button variant="default" disabled={busy} onClick={onCancel}>
            {t('modal.cancel')}
          </Button>
          <Button loading={busy} onClick={() => onSave(form)}>
            {t('modal.save')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
