import {
  Alert,
  Button,
  CloseButton,
  Group,
  Modal,
  Pill,
  Select,
  SimpleGrid,
  Stack,
  TextInput,
} from '@mantine/core';
import { notifications } from '@mantine/notifications';
import { useMutation, useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  createRule,
  fetchRuleCampaigns,
  RULE_ACTIONS,
  RULE_CAMPAIGNS_KEY,
  RULE_METRICS,
  RULE_OPERATORS,
  RULE_SCOPE_KINDS,
  updateRule,
  type AutomationRule,
  type RuleDefinition,
} from '../../api';
import { numberFieldMessage } from '../../i18n';
import { useAdsScope } from '../../scope';
import {
  addCondition,
  canAddCondition,
  checkEditor,
  PERIODS,
  removeCondition,
  shownNumberFields,
  type EditorState,
  type FormProblem,
  type NumberField,
  type RuleForm,
} from './rule_form';
import { conditionText } from './rule_texts';

const ALL_CAMPAIGNS = '';

const FIELD_LABELS: Record<NumberField, string> = {
  actionValue: 'guards.changePercent',
  minClicks: 'guards.minClicks',
  minSpend: 'guards.minSpend',
  cooldownHours: 'guards.cooldownHours',
  maxChanges: 'guards.maxChanges',
  minBid: 'guards.minBid',
  maxBid: 'guards.maxBid',
  maxAdjustmentPct: 'guards.maxAdjustmentPct',
};

const fieldLabel = (field: NumberField, actionKind: string) =>
  field === 'actionValue' && actionKind === 'adjust_bid' ? 'guards.targetBid' : FIELD_LABELS[field];

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

export interface RuleEditorProps {
  initial: EditorState;
  /** The rule being edited; null for a new one. */
  rule: AutomationRule | null;
  onClose: () => void;
  onSaved: () => void;
}

/** Writes a new rule or edits a disabled one; saving always leaves it a disabled simulation. */
export function RuleEditor({ initial, rule, onClose, onSaved }: RuleEditorProps) {
  const { t } = useTranslation(['automation', 'ui', 'common']);
  const { scope, scopedQueryKey } = useAdsScope();
  const [state, setState] = useState(initial);
  const { form } = state;
  const campaigns = useQuery({
    queryKey: scopedQueryKey(RULE_CAMPAIGNS_KEY),
    queryFn: () => fetchRuleCampaigns(scope.adAccountId),
  });
  const save = useMutation({
    mutationFn: (definition: RuleDefinition) =>
      rule === null
        ? createRule(definition)
        : updateRule(rule.id, rule.updatedAt ?? null, { definition }),
    retry: false,
  });

  const setField = (field: keyof RuleForm) => (value: string | null) =>
    setState((current) => ({ ...current, form: { ...current.form, [field]: value ?? '' } }));
  const input = (field: keyof RuleForm) => ({
    value: form[field],
    onChange: (event: React.ChangeEvent<HTMLInputElement>) =>
      setField(field)(event.currentTarget.value),
  });

  const problemText = (problem: FormProblem): string => {
    switch (problem.kind) {
      case 'name':
        return t('automation:toast.enterRuleName');
      case 'threshold':
        return t('ui:enter_a_valid_threshold_supported_lookback_windows_1_3_7_14_or_30_days');
      case 'scopeAction':
        return t('ui:campaigns_and_ad_groups_currently_support_only_the_pause_action');
      case 'bidBounds':
        return t('automation:toast.bidBounds');
      case 'number': {
        const reason = numberFieldMessage(problem.error, problem.rules);
        return t('automation:toast.invalidNumber', {
          field: t(`automation:${fieldLabel(problem.field, form.actionKind)}`),
          reason: t(`common:${reason.key}`, reason.values),
        });
      }
    }
  };

  const submit = () => {
    const checked = checkEditor(state, scope.adAccountId);
    if (!checked.ok) {
      notifications.show({ color: 'red', message: problemText(checked.problem) });
      return;
    }
    const creating = rule === null;
    const toast = notifications.show({
      loading: true,
      autoClose: false,
      message: creating ? t('automation:toast.creating') : t('automation:editor.saving'),
    });
    save.mutate(checked.definition, {
      onSuccess: () => {
        notifications.update({
          id: toast,
          loading: false,
          autoClose: 4000,
          color: 'green',
          message: creating ? t('automation:toast.created') : t('automation:editor.saved'),
        });
        onSaved();
      },
      onError: (error) => {
        notifications.update({
          id: toast,
          loading: false,
          autoClose: 6000,
          color: 'red',
          message: creating
            ? t('automation:toast.failed', { msg: messageOf(error) })
            : messageOf(error),
        });
      },
    });
  };

  const options = (group: string, values: readonly string[]) =>
    values.map((value) => ({ value, label: t(`automation:${group}.${value}`) }));
  const campaignOptions = [
    { value: ALL_CAMPAIGNS, label: t('automation:guards.allCampaigns') },
    ...(campaigns.data ?? []).map((campaign) => ({
      value: String(campaign.id),
      label: campaign.campaignName || String(campaign.id),
    })),
  ];

  return (
    <Modal
      opened
      size="lg"
      title={rule === null ? t('automation:modal.createTitle') : t('automation:editor.title')}
      onClose={() => {
        if (!save.isPending) onClose();
      }}
      closeOnClickOutside={!save.isPending}
      closeOnEscape={!save.isPending}
    >
      <Stack gap="sm">
        {rule !== null && (
          <Alert color="blue" variant="light">
            {t('automation:editor.notice')}
          </Alert>
        )}
        <TextInput label={t('automation:modal.ruleNameLabel')} {...input('ruleName')} />
        <Select
          label={t('automation:guards.campaign')}
          data={campaignOptions}
          value={state.campaignId ?? ALL_CAMPAIGNS}
          onChange={(value) =>
            setState((current) => ({
              ...current,
              campaignId: value === null || value === ALL_CAMPAIGNS ? null : value,
            }))
          }
          searchable
          allowDeselect={false}
        />
        <SimpleGrid cols={2}>
          <Select
            label={t('automation:modal.scopeLabel')}
            data={options('scopes', RULE_SCOPE_KINDS)}
            value={form.scopeKind}
            onChange={setField('scopeKind')}
            allowDeselect={false}
          />
          <Select
            label={t('automation:modal.periodDaysLabel')}
            data={PERIODS.map((period) => String(period))}
            value={form.periodDays}
            onChange={setField('periodDays')}
            allowDeselect={false}
          />
          <Select
            label={t('automation:modal.metricLabel')}
            data={options('metrics', RULE_METRICS)}
            value={form.metric}
            onChange={setField('metric')}
            allowDeselect={false}
          />
          <Select
            label={t('automation:modal.operatorLabel')}
            data={options('ops', RULE_OPERATORS)}
            value={form.operator}
            onChange={setField('operator')}
            allowDeselect={false}
          />
          <TextInput
            label={t('automation:modal.thresholdLabel')}
            inputMode="decimal"
            {...input('threshold')}
          />
          <Select
            label={t('automation:guards.combine')}
            data={[
              { value: 'all', label: t('automation:guards.all') },
              { value: 'any', label: t('automation:guards.any') },
            ]}
            value={state.combinator}
            onChange={(value) =>
              setState((current) => ({ ...current, combinator: value === 'any' ? 'any' : 'all' }))
            }
            allowDeselect={false}
          />
        </SimpleGrid>
        <Group gap="xs">
          <Button
            variant="light"
            size="xs"
            disabled={!canAddCondition(state)}
            onClick={() => setState(addCondition)}
          >
            {t('automation:guards.addCondition')}
          </Button>
          {state.extra.map((condition, index) => (
            <Pill key={`${index}-${condition.metric}`}>
              <Group gap={4} wrap="nowrap">
                {conditionText(t, condition, scope.currency ?? null)}
                <CloseButton
                  size="xs"
                  aria-label={t('automation:guards.removeCondition')}
                  onClick={() => setState((current) => removeCondition(current, index))}
                />
              </Group>
            </Pill>
          ))}
        </Group>
        <Select
          label={t('automation:modal.actionKindLabel')}
          data={options('actions', RULE_ACTIONS)}
          value={form.actionKind}
          onChange={setField('actionKind')}
          allowDeselect={false}
        />
        <SimpleGrid cols={2}>
          {shownNumberFields(form.actionKind).map((field) => (
            <TextInput
              key={field}
              label={t(`automation:${fieldLabel(field, form.actionKind)}`)}
              inputMode="decimal"
              {...input(field)}
            />
          ))}
        </SimpleGrid>
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose} disabled={save.isPending}>
            {t('automation:modal.cancel')}
          </Button>
          <Button onClick={submit} loading={save.isPending}>
            {rule === null ? t('automation:modal.create') : t('automation:modal.save')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
