import {
  Alert,
  Button,
  Group,
  Modal,
  NumberInput,
  Select,
  SimpleGrid,
  Stack,
  Text,
  TextInput,
} from '@mantine/core';
import { useMutation } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  createPlan,
  SLOT_ACTIONS,
  updatePlan,
  type DaypartPlan,
  type DaypartSlot,
  type PlanDefinition,
  type RuleCampaign,
  type SlotAction,
} from '../../api';
import { errorMessage } from '../../components/resource_table';
import { useAdsScope } from '../../scope';
import { SlotTable } from './slot_table';
import {
  ACTION_KEYS,
  addSlot,
  DAY_CHOICES,
  validSlots,
  WEEKDAY_KEYS,
  type SlotForm,
} from './slots';

export interface EditorOpening {
  /** The plan being edited; null for a new one. */
  plan: DaypartPlan | null;
  slots: DaypartSlot[];
  form: SlotForm;
}

export interface PlanEditorProps extends EditorOpening {
  campaigns: readonly RuleCampaign[];
  onClose: () => void;
  onSaved: (plan: DaypartPlan) => void;
  onFailed: (message: string) => void;
}

/** Writes a plan's name, campaign and slots; saving always leaves the plan disabled. */
export function PlanEditor({
  plan,
  slots: initialSlots,
  form: initialForm,
  campaigns,
  onClose,
  onSaved,
  onFailed,
}: PlanEditorProps) {
  const { t } = useTranslation('ui');
  const { scope } = useAdsScope();
  const [name, setName] = useState(plan?.planName ?? '');
  const [campaignId, setCampaignId] = useState<string | null>(
    plan?.campaignId === null || plan?.campaignId === undefined ? null : String(plan.campaignId),
  );
  const [slots, setSlots] = useState(initialSlots);
  const [form, setForm] = useState(initialForm);
  const [message, setMessage] = useState<string | null>(null);
  const save = useMutation({
    mutationFn: (definition: PlanDefinition) =>
      plan === null ? createPlan(definition) : updatePlan(plan, definition),
    retry: false,
  });
  const busy = save.isPending;

  const setFormField = <K extends keyof SlotForm>(field: K, value: SlotForm[K]) =>
    setForm((current) => ({ ...current, [field]: value }));

  const add = () => {
    const result = addSlot(slots, form);
    if (!result.ok) {
      setMessage(
        result.problem === 'budget'
          ? t('enter_a_daily_budget_greater_than_zero')
          : t('invalid_or_overlapping_slot_remove_the_existing_slot_before_adding_a_replacement'),
      );
      return;
    }
    setSlots(result.slots);
    setMessage(null);
  };

  const canSave =
    name.trim() !== '' && campaignId !== null && slots.length > 0 && validSlots(slots) && !busy;

  const submit = () => {
    if (!canSave || campaignId === null) return;
    setMessage(null);
    save.mutate(
      { planName: name.trim(), campaignId, accountId: scope.adAccountId ?? '', slots },
      {
        onSuccess: onSaved,
        onError: (error) => {
          setMessage(errorMessage(error));
          onFailed(errorMessage(error));
        },
      },
    );
  };

  const campaignOptions = campaigns
    .filter((campaign) => campaign.state !== 'archived' || String(campaign.id) === campaignId)
    .map((campaign) => ({
      value: String(campaign.id),
      label: campaign.campaignName || String(campaign.id),
    }))
    .sort((a, b) => a.label.localeCompare(b.label));

  const hourInput = (field: 'start' | 'end', label: string, min: number, max: number) => (
    <NumberInput
      label={label}
      min={min}
      max={max}
      allowDecimal={false}
      allowNegative={false}
      clampBehavior="none"
      value={form[field]}
      disabled={busy}
      onChange={(value) => setFormField(field, String(value))}
    />
  );

  return (
    <Modal
      opened
      size="xl"
      title={plan === null ? t('new_dayparting') : t('edit_dayparting')}
      onClose={() => {
        if (!busy) onClose();
      }}
      closeOnClickOutside={!busy}
      closeOnEscape={!busy}
      withCloseButton={!busy}
    >
      <Stack gap="sm">
        <TextInput
          label={t('plan_name')}
          value={name}
          disabled={busy}
          onChange={(event) => setName(event.currentTarget.value)}
        />
        <Select
          label={t('controlled_campaign')}
          data={campaignOptions}
          value={campaignId}
          onChange={setCampaignId}
          disabled={busy}
          searchable
          allowDeselect={false}
        />
        <Text size="sm" c="dimmed">
          {t('marketplace_time_zone_161')}
          {scope.timezone || t('not_synced')}
          {t('each_plan_controls_one_campaign')}
        </Text>
        <SimpleGrid cols={{ base: 2, md: 5 }}>
          <Select
            label={t('day_of_week')}
            data={DAY_CHOICES.map((day) => ({ value: String(day), label: t(WEEKDAY_KEYS[day]) }))}
            value={String(form.day)}
            disabled={busy}
            onChange={(value) => value !== null && setFormField('day', Number(value))}
            allowDeselect={false}
          />
          {hourInput('start', t('start_hour'), 0, 23)}
          {hourInput('end', t('end_hour'), 1, 24)}
          <Select
            label={t('action_142')}
            data={SLOT_ACTIONS.map((action) => ({ value: action, label: t(ACTION_KEYS[action]) }))}
            value={form.action}
            disabled={busy}
            onChange={(value) => value !== null && setFormField('action', value as SlotAction)}
            allowDeselect={false}
          />
          <TextInput
            label={`${t('daily_budget')}${scope.currency ?? ''}`}
            inputMode="decimal"
            value={form.amount}
            disabled={busy || form.action !== 'budget'}
            onChange={(event) => setFormField('amount', event.currentTarget.value)}
          />
        </SimpleGrid>
        <Group>
          <Button variant="light" size="xs" disabled={busy} onClick={add}>
            {t('add_time_slot')}
          </Button>
        </Group>
        <SlotTable
          slots={slots}
          currency={scope.currency}
          timeZone={plan?.schedule?.timezone || scope.timezone || t('not_synced')}
          disabled={busy}
          onRemove={(index) => setSlots((current) => current.filter((_, at) => at !== index))}
        />
        {message && (
          <Text size="sm" c="red" role="alert">
            {message}
          </Text>
        )}
        <Alert color="yellow" variant="light">
          {t('saving_disables_this_plan_review_changed_slots_before_enabling_again')}
        </Alert>
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose} disabled={busy}>
            {t('cancel')}
          </Button>
          <Button loading={busy} disabled={!canSave} onClick={submit}>
            {t('save_and_keep_disabled')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
