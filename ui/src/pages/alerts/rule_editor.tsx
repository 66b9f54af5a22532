import {
  Alert,
  Button,
  Checkbox,
  Group,
  Modal,
  Select,
  Stack,
  Switch,
  Text,
  TextInput,
} from '@mantine/core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { numberFieldMessage, NUMBER_FIELDS } from '../../i18n';
import type { AlertRule } from './alerts_client';
import {
  ALERT_LEVELS,
  ALERT_METRICS,
  ALERT_OPERATORS,
  canSave,
  formOf,
  LOOKBACK_DAYS,
  MAX_RULE_NAME,
  METRIC_KEYS,
  OPERATOR_KEYS,
  readThreshold,
} from './rule_form';

export interface RuleEditorProps {
  /** The rule to edit, or null for a new one. */
  rule: AlertRule | null;
  busy: boolean;
  error: string | null;
  onSave: (form: AlertRule) => void;
  onClose: () => void;
}

/** The editor of one alert rule; rebuilt each time it opens, so it starts from the rule given. */
export function RuleEditor({ rule, busy, error, onSave, onClose }: RuleEditorProps) {
  const { t } = useTranslation('ui');
  const { t: common } = useTranslation('common');
  const [form, setForm] = useState<AlertRule>(() => formOf(rule));
  const [checked, setChecked] = useState(false);
  // Any change asks for the check again.
  const change = (patch: Partial<AlertRule>) => {
    setForm((current) => ({ ...current, ...patch }));
    setChecked(false);
  };
  const threshold = readThreshold(form.threshold);
  const thresholdError =
    !threshold.ok && form.threshold.trim() !== ''
      ? (() => {
          const message = numberFieldMessage(threshold.error, NUMBER_FIELDS.threshold);
          return common(message.key, message.values);
        })()
      : null;

  return (
    <Modal
      opened
      // While saving, only Cancel closes the dialog.
      onClose={() => !busy && onClose()}
      closeOnEscape={!busy}
      closeOnClickOutside={!busy}
      title={rule?.id ? t('edit_alert') : t('new_alert')}
      size="lg"
    >
      <Stack gap="sm">
        <TextInput
          label={t('rule_name')}
          value={form.ruleName}
          maxLength={MAX_RULE_NAME}
          required
          onChange={(event) => change({ ruleName: event.currentTarget.value })}
        />
        <Group grow align="flex-start">
          <Select
            label={t('metric')}
            value={form.metric}
            allowDeselect={false}
            data={ALERT_METRICS.map((value) => ({ value, label: t(METRIC_KEYS[value]) }))}
            onChange={(value) => value && change({ metric: value })}
          />
          <Select
            label={t('comparison')}
            value={form.operator}
            allowDeselect={false}
            data={ALERT_OPERATORS.map((value) => ({ value, label: t(OPERATOR_KEYS[value]) }))}
            onChange={(value) => value && change({ operator: value })}
          />
        </Group>
        <Group grow align="flex-start">
          <TextInput
            label={t('threshold')}
            inputMode="decimal"
            value={form.threshold}
            description={t('enter_ratios_as_decimals_for_30_acos_enter_0_30')}
            error={thresholdError}
            onChange={(event) => change({ threshold: event.currentTarget.value })}
          />
          <Select
            label={t('lookback_window')}
            value={String(form.windowHours)}
            allowDeselect={false}
            data={LOOKBACK_DAYS.map((days) => ({
              value: String(days * 24),
              label: `${days}${t('days')}`,
            }))}
            onChange={(value) => value && change({ windowHours: Number(value) })}
          />
        </Group>
        <Select
          label={t('severity')}
          value={form.level}
          allowDeselect={false}
          data={ALERT_LEVELS.map((value) => ({ value, label: t(value) }))}
          onChange={(value) => value && change({ level: value })}
        />
        <Switch
          label={t('enable_alert')}
          checked={form.enabled}
          onChange={(event) => change({ enabled: event.currentTarget.checked })}
        />
        <Text size="sm" c="dimmed">
          {t(
            'notifications_appear_in_the_app_rules_are_evaluated_hourly_and_create_tasks_when_trig',
          )}
        </Text>
        <Checkbox
          label={t('i_have_checked_the_account_conditions_lookback_window_and_enabled_status')}
          checked={checked}
          onChange={(event) => setChecked(event.currentTarget.checked)}
        />
        {error ? (
          <Alert color="red" variant="light" role="alert">
            {error}
          </Alert>
        ) : null}
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose}>
            {t('cancel')}
          </Button>
          <Button
            loading={busy}
            disabled={!canSave(form, checked)}
            onClick={() => onSave({ ...form, threshold: form.threshold.trim() })}
          >
            {t('save_alert')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
