import { NUMBER_FIELDS, parseNumberField } from '../../i18n';
import type { AlertRule } from './alerts_client';

export const ALERT_METRICS = [
  'spend',
  'sales',
  'orders',
  'clicks',
  'impressions',
  'acos',
  'roas',
  'ctr',
  'cpc',
  'cvr',
] as const;
export const ALERT_OPERATORS = ['gt', 'gte', 'lt', 'lte', 'eq'] as const;
export const ALERT_LEVELS = ['info', 'warning', 'critical'] as const;
export const LOOKBACK_DAYS = [1, 7, 14, 30] as const;
export const MAX_RULE_NAME = 200;

/** Locale keys of the metric and comparison names. */
export const METRIC_KEYS: Record<string, string> = {
  spend: 'spend',
  sales: 'ad_sales',
  orders: 'orders',
  clicks: 'clicks',
  impressions: 'impressions',
  acos: 'acos_ratio',
  roas: 'roas',
  ctr: 'ctr_ratio',
  cpc: 'cpc',
  cvr: 'conversion_rate_ratio',
};
export const OPERATOR_KEYS: Record<string, string> = {
  gt: 'greater_than',
  gte: 'greater_than_or_equal_to',
  lt: 'less_than',
  lte: 'less_than_or_equal_to',
  eq: 'equal_to',
};

export const DEFAULT_RULE: AlertRule = {
  ruleName: '',
  metric: 'spend',
  operator: 'gt',
  threshold: '100',
  windowHours: 168,
  level: 'warning',
  enabled: true,
};

/** Editing starts from the defaults overlaid with every field of the stored rule. */
export function formOf(rule: AlertRule | null): AlertRule {
  return { ...DEFAULT_RULE, ...(rule ?? {}) };
}

/** The threshold as the strict number parser reads it: blank, "12abc" and "-1" are refused. */
export function readThreshold(text: string) {
  return parseNumberField(text, NUMBER_FIELDS.threshold);
}

export type FormProblem = 'name' | 'threshold' | null;

/** What keeps the form from being saved, checked field by field. */
export function formProblem(form: AlertRule): FormProblem {
  if (form.ruleName.trim() === '') return 'name';
  if (!readThreshold(form.threshold).ok) return 'threshold';
  return null;
}

export function canSave(form: AlertRule, checked: boolean): boolean {
  return checked && formProblem(form) === null;
}
