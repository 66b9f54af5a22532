import { ActionIcon, Badge, Group, Stack, Switch, Text, Tooltip } from '@mantine/core';
import { IconEye, IconPencil, IconToggleRight, IconTrash } from '@tabler/icons-react';
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { fetchRules, isLiveRule, RULES_KEY, type AutomationRule } from '../../api';
import { ResourceTable, type ResourceColumn } from '../../components/resource_table';
import { formatDateTime } from '../../i18n';
import { useAdsScope } from '../../scope';
import type { PageMode } from './rule_form';
import classes from './rule_list.module.css';
import { canChangeMode, canEdit, nextEvaluationAt } from './rule_states';
import { actionColor, conditionsText, shown, vocabulary } from './rule_texts';

type RuleRow = AutomationRule & { id: string | number };

/** A strategy is a keyword rule that changes bids. */
export const isStrategy = (rule: AutomationRule) =>
  rule.scopeKind === 'keyword' && rule.action?.kind !== 'pause';

export interface RuleListPermissions {
  manage: boolean;
  changeMode: boolean;
  evaluate: boolean;
  remove: boolean;
}

export interface RuleListProps {
  mode: PageMode;
  /** The page clock in epoch milliseconds. */
  clock: number;
  can: RuleListPermissions;
  /** A rule update is in flight: every switch waits for it. */
  updating: boolean;
  evaluatingId: string | number | null;
  deleting: boolean;
  onSwitch: (rule: AutomationRule, next: boolean) => void;
  onEdit: (rule: AutomationRule) => void;
  onMode: (rule: AutomationRule) => void;
  onEvaluate: (rule: AutomationRule) => void;
  onDelete: (rule: AutomationRule) => void;
}

/** The account's rules (or strategies) with their summaries and controls. */
export function RuleList(props: RuleListProps) {
  const { mode, clock, can, updating, evaluatingId, deleting } = props;
  const { onSwitch, onEdit, onMode, onEvaluate, onDelete } = props;
  const { t, i18n } = useTranslation(['ui', 'automation']);
  const { scope, scopedQueryKey } = useAdsScope();
  const currency = scope.currency ?? '';
  const when = (value: unknown) =>
    formatDateTime(value, { timeZone: scope.timezone, language: i18n.language });

  const columns = useMemo<ResourceColumn<RuleRow>[]>(() => {
    const protectionOf = (rule: AutomationRule) => rule.action?.params?.protection ?? {};
    return [
      { key: 'ruleName', label: t('ui:rule_name_323'), render: (rule) => shown(rule.ruleName) },
      {
        key: 'scopeKind',
        label: t('automation:summary.objects'),
        render: (rule) => {
          const campaignId = rule.scopeFilter?.campaignId;
          return (
            <Stack gap={2}>
              <Badge variant="light" miw="max-content">
                {vocabulary(t, 'scopes', rule.scopeKind)}
              </Badge>
              <Text size="xs" c="dimmed">
                {campaignId !== undefined && campaignId !== null && campaignId !== ''
                  ? t('automation:summary.campaign', { id: campaignId })
                  : t('automation:guards.allCampaigns')}
              </Text>
            </Stack>
          );
        },
      },
      {
        key: 'condition',
        label: t('ui:conditions'),
        render: (rule) => conditionsText(t, rule, currency || null),
      },
      {
        key: 'action',
        label: t('ui:action_142'),
        render: (rule) => (
          <Stack gap={2}>
            <Badge variant="light" color={actionColor(rule.action?.kind)} miw="max-content">
              {vocabulary(t, 'actions', rule.action?.kind)}
            </Badge>
            <Text size="xs" c={isLiveRule(rule) ? 'red' : 'dimmed'}>
              {isLiveRule(rule) ? t('automation:guards.live') : t('automation:guards.simulation')}
            </Text>
          </Stack>
        ),
      },
      {
        key: 'sample',
        label: t('automation:summary.sample'),
        sortable: false,
        render: (rule) => (
          <Stack gap={0}>
            <Text size="xs">
              {t('automation:summary.clicks', { value: shown(protectionOf(rule).minClicks) })}
            </Text>
            <Text size="xs">
              {t('automation:summary.spend', {
                value: shown(protectionOf(rule).minSpend),
                currency,
              })}
            </Text>
          </Stack>
        ),
      },
      {
        key: 'limits',
        label: t('automation:summary.limits'),
        sortable: false,
        render: (rule) => {
          const protection = protectionOf(rule);
          const bidAction = rule.action?.kind !== 'pause';
          return (
            <Stack gap={0}>
              <Text size="xs">
                {t('automation:summary.cooldown', { value: shown(protection.cooldownHours) })}
              </Text>
              <Text size="xs">
                {t('automation:summary.maxObjects', { value: shown(protection.maxChanges) })}
              </Text>
              {bidAction && (
                <Text size="xs">
                  {t('automation:summary.change', { value: shown(protection.maxAdjustmentPct) })}
                </Text>
              )}
              {bidAction && (
                <Text size="xs">
                  {t('automation:summary.bounds', {
                    min: shown(protection.minBid),
                    max: shown(protection.maxBid),
                    currency,
                  })}
                </Text>
              )}
            </Stack>
          );
        },
      },
      {
        key: 'isEnabled',
        label: t('ui:enable'),
        render: (rule) => (
          <Switch
            aria-label={`${t('ui:enable')} ${rule.ruleName ?? ''}`.trim()}
            checked={rule.isEnabled === true}
            disabled={!can.manage || updating}
            onChange={(event) => onSwitch(rule, event.currentTarget.checked)}
          />
        ),
      },
      {
        key: 'lastRunAt',
        label: t('ui:last_execution_325'),
        render: (rule) => (
          <Stack gap={0}>
            <Text size="xs">{rule.lastRunAt ? when(rule.lastRunAt) : t('ui:never')}</Text>
            <Text size="xs" c="dimmed">
              {vocabulary(t, 'summary.results', rule.lastRunStatus)}
            </Text>
          </Stack>
        ),
      },
      {
        key: 'next',
        label: t('automation:summary.next'),
        sortable: false,
        render: (rule) =>
          rule.isEnabled === true ? (
            <Stack gap={0}>
              <Text size="xs" data-testid="next-evaluation">
                {when(nextEvaluationAt(clock))}
              </Text>
              <Text size="xs" c="dimmed">
                {t('automation:summary.estimate')}
              </Text>
            </Stack>
          ) : (
            <Text size="xs" c="dimmed">
              {t('automation:summary.disabled')}
            </Text>
          ),
      },
    ];
    // `when` follows the scope and language, which `t` and the scope stand for here.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [t, i18n.language, scope.timezone, currency, clock, can.manage, updating, onSwitch]);

  // Icons keep the row's four controls narrow enough for the table to fit beside the rail.
  const rowActions = (rule: RuleRow) => {
    const editable = canEdit(rule);
    return (
      <Group gap={2} wrap="nowrap">
        <Tooltip
          label={editable ? t('automation:editor.edit') : t('automation:editor.disableFirst')}
        >
          <ActionIcon
            variant="subtle"
            aria-label={t('automation:editor.edit')}
            disabled={!can.manage || !editable}
            onClick={() => onEdit(rule)}
          >
            <IconPencil size={16} />
          </ActionIcon>
        </Tooltip>
        <Tooltip label={t('automation:guards.executionMode')}>
          <ActionIcon
            variant="subtle"
            aria-label={t('automation:guards.executionMode')}
            disabled={!can.changeMode || !canChangeMode(rule)}
            onClick={() => onMode(rule)}
          >
            <IconToggleRight size={16} />
          </ActionIcon>
        </Tooltip>
        <Tooltip label={t('ui:preview_matches')}>
          <ActionIcon
            variant="subtle"
            aria-label={t('ui:preview_matches')}
            disabled={!can.evaluate || (evaluatingId !== null && evaluatingId !== rule.id)}
            loading={evaluatingId === rule.id}
            onClick={() => onEvaluate(rule)}
          >
            <IconEye size={16} />
          </ActionIcon>
        </Tooltip>
        <Tooltip label={t('ui:delete_rule')}>
          <ActionIcon
            variant="subtle"
            color="red"
            aria-label={t('ui:delete_rule')}
            disabled={!can.remove}
            loading={deleting}
            onClick={() => onDelete(rule)}
          >
            <IconTrash size={16} />
          </ActionIcon>
        </Tooltip>
      </Group>
    );
  };

  const strategies = mode === 'strategies';
  return (
    <div className={classes.list}>
      <ResourceTable<RuleRow>
        title={strategies ? t('ui:strategy_list') : t('ui:rule_list')}
        queryKey={scopedQueryKey(RULES_KEY, [mode])}
        list={async () => {
          const rules = await fetchRules(scope.adAccountId);
          return (strategies ? rules.filter(isStrategy) : rules) as RuleRow[];
        }}
        columns={columns}
        rowActions={rowActions}
        retryLoads={false}
        loadFailedText={t('ui:could_not_load_rules')}
        retryText={t('ui:retry')}
        emptyContent={
          <Text size="sm" c="dimmed">
            {strategies
              ? t('ui:no_strategies_create_a_strategy_to_configure_keyword_bids')
              : t('ui:no_rules_create_a_rule_or_start_from_a_template')}
          </Text>
        }
      />
    </div>
  );
}
