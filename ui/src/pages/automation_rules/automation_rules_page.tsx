import { Alert, Button, Card, Group, SimpleGrid, Stack, Tabs, Text, Title } from '@mantine/core';
import { notifications } from '@mantine/notifications';
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useCallback, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation } from 'react-router';
import {
  deleteRule,
  evaluateRule,
  RULES_KEY,
  updateRule,
  type AutomationRule,
  type EvaluationResult,
  type RuleUpdate,
} from '../../api';
import { usePermissions } from '../../auth';
import { ConfirmDialog } from '../../components/confirm_dialog';
import { formatMoney } from '../../i18n';
import { ScopeBar, useAdsScope, usePageClock, usePageNavigation } from '../../scope';
import { EvaluationDialog } from './evaluation_dialog';
import { ExecutionsTab } from './executions_tab';
import { ModeDialog } from './mode_dialog';
import { RuleEditor } from './rule_editor';
import {
  newEditor,
  ruleEditor,
  templateEditor,
  TEMPLATES,
  type EditorState,
  type PageMode,
  type RuleTemplate,
} from './rule_form';
import { RuleList } from './rule_list';
import { enableSwitchStep, modeProposal, type ModeProposal } from './rule_states';
import { actionText, conditionsSentence } from './rule_texts';

export const PAGE_CLOCK_MS = 30_000;

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

interface OpenEditor {
  initial: EditorState;
  rule: AutomationRule | null;
  /** A new opening rebuilds the editor from its initial values. */
  opening: number;
}

interface RuleChange {
  rule: AutomationRule;
  update: RuleUpdate;
}

/** Automation rules on "/automation" and keyword bidding strategies on "/bid-rules". */
export default function AutomationRulesPage() {
  const { t } = useTranslation(['ui', 'automation']);
  const mode: PageMode = useLocation().pathname.startsWith('/bid-rules') ? 'strategies' : 'rules';
  const strategies = mode === 'strategies';
  const { isScopeReady, scope, scopedQueryKey } = useAdsScope();
  const currency = scope.currency ?? null;
  const templateSummary = (template: RuleTemplate) =>
    conditionsSentence(
      t,
      [template.condition, ...template.extra],
      'all',
      template.periodDays,
      currency,
    );
  const navigation = usePageNavigation();
  const permissions = usePermissions();
  const queryClient = useQueryClient();
  const clock = usePageClock(PAGE_CLOCK_MS);

  const can = {
    create: permissions.has('ads:automation:create'),
    manage: permissions.has('ads:automation:manage'),
    changeMode: permissions.has('ads:automation:manage') && permissions.has('ads:campaign:manage'),
    evaluate: permissions.has('ads:automation:act'),
    remove: permissions.has('ads:automation:delete'),
  };

  const [editor, setEditor] = useState<OpenEditor | null>(null);
  const [modeChange, setModeChange] = useState<{
    rule: AutomationRule;
    proposal: ModeProposal;
  } | null>(null);
  const [evaluation, setEvaluation] = useState<EvaluationResult | null>(null);
  const [removing, setRemoving] = useState<AutomationRule | null>(null);

  const invalidateRules = useCallback(
    () => queryClient.invalidateQueries({ queryKey: scopedQueryKey(RULES_KEY) }),
    [queryClient, scopedQueryKey],
  );

  // Never retried: a second attempt would act on a version nobody reviewed.
  const update = useMutation({
    mutationFn: ({ rule, update: body }: RuleChange) =>
      updateRule(rule.id, rule.updatedAt ?? null, body),
    retry: false,
    onSuccess: invalidateRules,
  });
  const remove = useMutation({
    mutationFn: (rule: AutomationRule) => deleteRule(rule.id),
    retry: false,
    onSuccess: invalidateRules,
  });
  const evaluate = useMutation({
    mutationFn: (rule: AutomationRule) => evaluateRule(rule.id),
    retry: false,
  });

  const openEditor = (initial: EditorState, rule: AutomationRule | null) =>
    setEditor((current) => ({ initial, rule, opening: (current?.opening ?? 0) + 1 }));

  const runEvaluation = (rule: AutomationRule) => {
    const toast = notifications.show({
      loading: true,
      autoClose: false,
      message: t('automation:toast.evaluating'),
    });
    evaluate.mutate(rule, {
      onSuccess: (result) => {
        notifications.update({
          id: toast,
          loading: false,
          autoClose: 4000,
          color: 'green',
          message: t('automation:toast.evalResult', {
            affected: result.affectedCount ?? 0,
            total: result.totalChecked ?? 0,
          }),
        });
        setEvaluation(result);
      },
      onError: (error) =>
        notifications.update({
          id: toast,
          loading: false,
          autoClose: 6000,
          color: 'red',
          message: t('automation:toast.failed', { msg: messageOf(error) }),
        }),
    });
  };

  const onSwitch = useCallback(
    (rule: AutomationRule, next: boolean) => {
      const step = enableSwitchStep(rule, next);
      if (step.kind === 'modeDialog') {
        setModeChange({ rule, proposal: step.proposal });
        return;
      }
      const toast = notifications.show({
        loading: true,
        autoClose: false,
        message: t('ui:updating'),
      });
      update.mutate(
        { rule, update: { isEnabled: step.isEnabled } },
        {
          onSuccess: () =>
            notifications.update({
              id: toast,
              loading: false,
              autoClose: 3000,
              color: 'green',
              message: t('ui:updated'),
            }),
          onError: (error) =>
            notifications.update({
              id: toast,
              loading: false,
              autoClose: 6000,
              color: 'red',
              message: messageOf(error),
            }),
        },
      );
    },
    [t, update],
  );

  const confirmMode = () => {
    if (!modeChange) return;
    const { rule, proposal } = modeChange;
    update.mutate(
      { rule, update: { mode: proposal.mode, isEnabled: proposal.isEnabled, confirmed: true } },
      {
        onSuccess: () => {
          setModeChange(null);
          notifications.show({ color: 'green', message: t('ui:updated') });
        },
        onError: (error) => notifications.show({ color: 'red', message: messageOf(error) }),
      },
    );
  };

  const confirmDelete = () => {
    if (!removing) return;
    remove.mutate(removing, {
      onSuccess: () => setRemoving(null),
      onError: (error) => notifications.show({ color: 'red', message: messageOf(error) }),
    });
  };

  const listTab = strategies ? 'strategies' : 'rules';
  const historyTab = strategies ? 'execution_details' : 'execution_history';

  return (
    <Stack p="md" gap="md">
      <Group justify="space-between">
        <Title order={3}>{strategies ? t('ui:bidding_strategy') : t('ui:automation_rules')}</Title>
        <Button
          disabled={!can.create || !isScopeReady}
          onClick={() => openEditor(newEditor(mode), null)}
        >
          {strategies ? t('ui:new_strategy') : t('ui:new_rule')}
        </Button>
      </Group>
      <ScopeBar
        showReportingFilters={false}
        onConnect={() => navigation.openInThisTab('/ad-accounts')}
      />
      {!isScopeReady ? (
        <Text size="sm" c="dimmed">
          {t('ui:select_an_ad_account_and_marketplace')}
        </Text>
      ) : (
        <Tabs defaultValue={listTab} keepMounted={false}>
          <Tabs.List>
            <Tabs.Tab value={listTab}>{t(`ui:${listTab}`)}</Tabs.Tab>
            <Tabs.Tab value={historyTab}>{t(`ui:${historyTab}`)}</Tabs.Tab>
            {!strategies && <Tabs.Tab value="templates">{t('ui:templates')}</Tabs.Tab>}
          </Tabs.List>
          <Tabs.Panel value={listTab} pt="md">
            <Stack gap="sm">
              <Alert color="blue" variant="light">
                {t(
                  'ui:new_rules_are_disabled_and_saved_in_simulation_mode_once_enabled_they_are_evaluated_o',
                )}
              </Alert>
              <RuleList
                mode={mode}
                clock={clock}
                can={can}
                updating={update.isPending}
                evaluatingId={evaluate.isPending ? (evaluate.variables?.id ?? null) : null}
                deleting={remove.isPending}
                onSwitch={onSwitch}
                onEdit={(rule) => openEditor(ruleEditor(rule), rule)}
                onMode={(rule) => setModeChange({ rule, proposal: modeProposal(rule) })}
                onEvaluate={runEvaluation}
                onDelete={setRemoving}
              />
            </Stack>
          </Tabs.Panel>
          <Tabs.Panel value={historyTab} pt="md">
            <ExecutionsTab canManage={can.manage} />
          </Tabs.Panel>
          {!strategies && (
            <Tabs.Panel value="templates" pt="md">
              <Stack gap="sm">
                <Text fw={600}>{t('automation:page.templateQuickCreate')}</Text>
                <SimpleGrid cols={{ base: 1, md: 3 }}>
                  {TEMPLATES.map((template) => {
                    const name = t(`automation:presets.${template.id}`);
                    const when = templateSummary(template);
                    return (
                      <Card key={template.id} withBorder padding="md">
                        <Stack gap="xs">
                          <Text fw={600}>{name}</Text>
                          <Text size="sm">
                            {t(`automation:presets.${template.id}Desc`, {
                              amount: formatMoney(template.condition.threshold, currency),
                            })}
                          </Text>
                          <Text size="xs" c="dimmed">
                            {t('automation:phrase.when', {
                              conditions: when,
                              action: actionText(
                                t,
                                template.actionKind,
                                template.actionValue,
                                currency,
                              ),
                            })}
                          </Text>
                          <Button
                            size="xs"
                            variant="light"
                            disabled={!can.create}
                            aria-label={name}
                            onClick={() => openEditor(templateEditor(template, name, when), null)}
                          >
                            {t('ui:new_rule')}
                          </Button>
                        </Stack>
                      </Card>
                    );
                  })}
                </SimpleGrid>
              </Stack>
            </Tabs.Panel>
          )}
        </Tabs>
      )}
      {editor && (
        <RuleEditor
          key={editor.opening}
          initial={editor.initial}
          rule={editor.rule}
          onClose={() => setEditor(null)}
          onSaved={() => {
            setEditor(null);
            void invalidateRules();
          }}
        />
      )}
      {modeChange && (
        <ModeDialog
          rule={modeChange.rule}
          proposal={modeChange.proposal}
          busy={update.isPending}
          previewing={evaluate.isPending}
          canPreview={can.evaluate}
          onPreview={() => runEvaluation(modeChange.rule)}
          onConfirm={confirmMode}
          onClose={() => setModeChange(null)}
        />
      )}
      {evaluation && <EvaluationDialog result={evaluation} onClose={() => setEvaluation(null)} />}
      <ConfirmDialog
        opened={removing !== null}
        title={t('ui:delete_automation_rule')}
        confirmLabel={t('ui:confirm_deletion')}
        cancelLabel={t('ui:cancel')}
        danger
        busy={remove.isPending}
        onConfirm={confirmDelete}
        onClose={() => setRemoving(null)}
      >
        <Text size="sm">
          {t('ui:future_evaluations_will_stop_existing_records_will_be_retained_delete_this_rule')}
        </Text>
      </ConfirmDialog>
    </Stack>
  );
}
