import { Button, Group, Modal, Select, SimpleGrid, TextInput } from '@mantine/core';
import { notifications } from '@mantine/notifications';
import { useMutation } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { errorText } from '../../api';
import { parseNumberField } from '../../i18n';
import { createReminder, type ReminderForm } from './warnings_client';

const EMPTY_FORM: ReminderForm = {
  profileid: '',
  campaingsid: '',
  adgroupid: '',
  productadsid: '',
  keywordsid: '',
  targetid: '',
  days: '1',
  quota: 'cost',
  fcondition: 'lg',
  subtrahend: 'last0',
  amount: '100',
};

const QUOTAS = ['click', 'cost', 'acos', 'cr', 'ctr', 'impressions'];
const DAYS = ['1', '3', '7', '14', '30'];
// The threshold is kept as whole-number text.
const AMOUNT_RULES = { decimals: 0, min: 0 };

/** Why the form cannot be posted, as a locale key of the warning texts, or null. */
export function reminderFormProblem(form: ReminderForm): string | null {
  if (form.profileid.trim() === '' || form.campaingsid.trim() === '')
    return 'enter_a_profile_id_and_campaign_id';
  const amount = parseNumberField(form.amount, AMOUNT_RULES);
  if (amount.ok) return null;
  return amount.error === 'blank'
    ? 'threshold_must_be_a_number'
    : 'threshold_must_be_a_whole_number';
}

export function ReminderDialog({
  opened,
  onClose,
  onCreated,
}: {
  opened: boolean;
  onClose: () => void;
  onCreated: () => void;
}) {
  const { t } = useTranslation('warning');
  const [form, setForm] = useState<ReminderForm>(EMPTY_FORM);
  const [amountError, setAmountError] = useState<string | null>(null);
  const set = (field: keyof ReminderForm) => (value: string | null) =>
    setForm((current) => ({ ...current, [field]: value ?? EMPTY_FORM[field] }));
  const text = (field: keyof ReminderForm) => ({
    value: form[field],
    onChange: (event: React.ChangeEvent<HTMLInputElement>) => set(field)(event.currentTarget.value),
  });
  const create = useMutation({
    mutationFn: createReminder,
    onSuccess: () => {
      notifications.show({ color: 'green', message: t('reminder_rule_created') });
      setForm(EMPTY_FORM);
      onCreated();
    },
    onError: (error) =>
      notifications.show({ color: 'red', message: errorText(error) || t('creation_failed') }),
  });

  const submit = () => {
    const problem = reminderFormProblem(form);
    setAmountError(problem?.startsWith('threshold') ? t(problem) : null);
    if (problem) {
      notifications.show({ color: 'red', message: t(problem) });
      return;
    }
    create.mutate(form);
  };

  return (
    <Modal opened={opened} onClose={onClose} title={t('new_reminder_rule')} size="lg">
      <SimpleGrid cols={2}>
        <TextInput label={t('profile_id')} {...text('profileid')} />
        <TextInput label={t('campaign_id')} {...text('campaingsid')} />
        <TextInput label={t('ad_group_id_optional_all_for_all')} {...text('adgroupid')} />
        <TextInput label={t('product_ad_id_optional')} {...text('productadsid')} />
        <TextInput label={t('keyword_id_optional')} {...text('keywordsid')} />
        <TextInput label={t('product_target_id_optional')} {...text('targetid')} />
        <Select
          label={t('period_days')}
          data={DAYS}
          value={form.days}
          onChange={set('days')}
          clearable
        />
        <Select
          label={t('comparison_metric')}
          data={QUOTAS.map((value) => ({ value, label: value.toUpperCase() }))}
          value={form.quota}
          onChange={set('quota')}
          clearable
        />
        <Select
          label={t('conditions')}
          data={[
            { value: 'lg', label: t('above') },
            { value: 'lt', label: t('below') },
          ]}
          value={form.fcondition}
          onChange={set('fcondition')}
          clearable
        />
        <Select
          label={t('comparison_basis')}
          data={[
            { value: 'last0', label: t('absolute_value') },
            { value: 'last1', label: t('compare_with_yesterday') },
            { value: 'last7', label: t('compare_with_7_days_ago') },
          ]}
          value={form.subtrahend}
          onChange={set('subtrahend')}
          clearable
        />
        <TextInput
          label={t('threshold_522')}
          inputMode="numeric"
          error={amountError}
          {...text('amount')}
        />
      </SimpleGrid>
      <Group justify="flex-end" mt="md">
        <Button variant="default" onClick={onClose}>
          {t('cancel')}
        </Button>
        <Button onClick={submit} loading={create.isPending}>
          {t('create')}
        </Button>
      </Group>
    </Modal>
  );
}
