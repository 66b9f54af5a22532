// How rule vocabulary reads: a value with a text shows its text, any other value shows raw.
import type { TFunction } from 'i18next';
import {
  ruleConditions,
  type AutomationRule,
  type ObjectValues,
  type RuleCondition,
} from '../../api';
import { formatMoney, UNAVAILABLE } from '../../i18n';

/** The text of `group.value` in the automation namespace, else the value, else "—". */
export function vocabulary(t: TFunction, group: string, value: unknown): string {
  if (value === undefined || value === null || value === '') return UNAVAILABLE;
  // An unknown value is data from the service: shown as sent.
  return t(`automation:${group}.${String(value)}`, { defaultValue: String(value) });
}

const OPERATORS = ['gt', 'gte', 'lt', 'lte', 'eq'];
const PERCENT_METRICS = ['acos', 'ctr'];

/** A threshold as the metric reads: ACoS and CTR in percent, spend in the scope currency. */
function thresholdText(metric: string, threshold: number | null, currency: string | null): string {
  if (threshold === null || !Number.isFinite(threshold)) return UNAVAILABLE;
  if (PERCENT_METRICS.includes(metric)) return `${threshold}%`;
  if (metric === 'spend') return formatMoney(threshold, currency);
  return String(threshold);
}

/** One condition as words: "Spend above $50.00", "花费大于 $50.00". */
export function conditionText(
  t: TFunction,
  condition: { metric: string; operator: string; threshold: number | null },
  currency: string | null,
): string {
  const values = {
    metric: vocabulary(t, 'metrics', condition.metric),
    operator: vocabulary(t, 'ops', condition.operator),
    value: thresholdText(condition.metric, condition.threshold, currency),
  };
  const phrase = OPERATORS.includes(condition.operator) ? condition.operator : 'other';
  return t(`automation:phrase.${phrase}`, values);
}

/** Conditions joined by their combinator, then the look-back period, as one sentence. */
export function conditionsSentence(
  t: TFunction,
  conditions: readonly RuleCondition[],
  combinator: string | null | undefined,
  period: number | null | undefined,
  currency: string | null,
): string {
  const joined = conditions
    .map((condition) => conditionText(t, condition, currency))
    .join(t(combinator === 'any' ? 'automation:phrase.or' : 'automation:phrase.and'));
  if (period === undefined || period === null) return joined;
  return period === 1
    ? t('automation:phrase.lastDay', { conditions: joined })
    : t('automation:phrase.lastDays', { conditions: joined, count: period });
}

export function conditionsText(
  t: TFunction,
  rule: AutomationRule,
  currency: string | null,
): string {
  return conditionsSentence(
    t,
    ruleConditions(rule),
    rule.condition?.combinator,
    rule.condition?.period_days,
    currency,
  );
}

/** What an action does: "Pause", "Lower Bid by 15%", "Adjust Bid to $1.20". */
export function actionText(
  t: TFunction,
  kind: string,
  value: number | null,
  currency: string | null,
): string {
  const action = vocabulary(t, 'actions', kind);
  if (kind === 'increase_bid' || kind === 'decrease_bid')
    return t('automation:phrase.changeBy', { action, value: value ?? UNAVAILABLE });
  if (kind === 'adjust_bid')
    return t('automation:phrase.setTo', { action, value: formatMoney(value, currency) });
  return action;
}

/** Mantine colour of an action chip. */
export function actionColor(kind: string | null | undefined): string {
  const value = kind ?? '';
  if (value === 'pause') return 'red';
  if (value.includes('increase') || value === 'adjust_bid') return 'green';
  if (value.includes('decrease')) return 'yellow';
  return 'gray';
}

const bidText = (bid: number) => bid.toFixed(2);

/** A requested change or observation: its state text and its bid, or "—" with neither. */
export function valuesText(
  t: TFunction,
  values: ObjectValues | null | undefined,
  currency: string | null,
): string {
  const parts: string[] = [];
  if (values?.state) parts.push(vocabulary(t, 'recovery.entityStates', values.state));
  if (typeof values?.bid === 'number' && Number.isFinite(values.bid))
    parts.push(`${t('automation:recovery.bid')}: ${bidText(values.bid)} ${currency ?? ''}`.trim());
  return parts.length > 0 ? parts.join(' · ') : UNAVAILABLE;
}

/** A figure or "—" when the service sent none. */
export const shown = (value: unknown): string =>
  value === undefined || value === null || value === '' ? UNAVAILABLE : String(value);

export const twoDecimals = (value: unknown): string =>
  typeof value === 'number' && Number.isFinite(value) ? bidText(value) : UNAVAILABLE;
