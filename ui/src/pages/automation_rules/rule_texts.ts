// How rule vocabulary reads: a value with a text shows its text, any other value shows raw.
import type { TFunction } from 'i18next';
import { ruleConditions, type AutomationRule, type ObjectValues } from '../../api';
import { UNAVAILABLE } from '../../i18n';

/** The text of `group.value` in the automation namespace, else the value, else "—". */
export function vocabulary(t: TFunction, group: string, value: unknown): string {
  if (value === undefined || value === null || value === '') return UNAVAILABLE;
  // An unknown value is data from the service: shown as sent.
  return t(`automation:${group}.${String(value)}`, { defaultValue: String(value) });
}

export function conditionText(
  t: TFunction,
  condition: { metric: string; operator: string; threshold: number | null },
): string {
  return [
    vocabulary(t, 'metrics', condition.metric),
    vocabulary(t, 'ops', condition.operator),
    condition.threshold ?? UNAVAILABLE,
  ].join(' ');
}

/** The conditions joined by their combinator, then the look-back period, as in "(7d)". */
export function conditionsText(t: TFunction, rule: AutomationRule): string {
  const joiner = rule.condition?.combinator === 'any' ? ' OR ' : ' AND ';
  const joined = ruleConditions(rule)
    .map((condition) => conditionText(t, condition))
    .join(joiner);
  const period = rule.condition?.period_days;
  return period === undefined || period === null ? joined : `${joined} (${period}d)`;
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
