// The rule editor's model: every value is held as the text the user typed, and only a form that
// passes every check turns into a definition the service receives.
import {
  ruleConditions,
  type AutomationRule,
  type Combinator,
  type RuleCondition,
  type RuleDefinition,
  type RuleProtection,
  type RuleScopeFilter,
} from '../../api';
import {
  NUMBER_FIELDS,
  parseNumberField,
  type NumberFieldError,
  type NumberFieldRules,
} from '../../i18n';

export const PROTECTION_FIELDS = [
  'minClicks',
  'minSpend',
  'cooldownHours',
  'maxChanges',
  'minBid',
  'maxBid',
  'maxAdjustmentPct',
] as const satisfies readonly (keyof RuleProtection)[];
export type ProtectionField = (typeof PROTECTION_FIELDS)[number];

/** Safeguards that only mean something for bid actions. */
export const BID_ONLY_FIELDS: readonly ProtectionField[] = ['minBid', 'maxBid', 'maxAdjustmentPct'];

export const PERIODS = [1, 3, 7, 14, 30] as const;
export const MAX_EXTRA_CONDITIONS = 9;

export interface RuleForm extends Record<ProtectionField, string> {
  ruleName: string;
  scopeKind: string;
  metric: string;
  operator: string;
  threshold: string;
  periodDays: string;
  actionKind: string;
  actionValue: string;
}

export interface EditorState {
  form: RuleForm;
  combinator: Combinator;
  /** null: every campaign of the account. */
  campaignId: string | null;
  extra: RuleCondition[];
  /**
   * What the edited rule's filter holds besides the campaign the editor shows (its account, a
   * campaign list written elsewhere); saving sends it back so an edit never widens the rule.
   */
  keptFilter: RuleScopeFilter;
}

const DEFAULT_PROTECTION: Record<ProtectionField, string> = {
  minClicks: '1',
  minSpend: '0',
  cooldownHours: '24',
  maxChanges: '20',
  minBid: '0.02',
  maxBid: '10',
  maxAdjustmentPct: '20',
};

export const DEFAULT_FORM: RuleForm = {
  ruleName: '',
  scopeKind: 'campaign',
  metric: 'acos',
  operator: 'gt',
  threshold: '30',
  periodDays: '7',
  actionKind: 'pause',
  actionValue: '10',
  ...DEFAULT_PROTECTION,
};

export type PageMode = 'rules' | 'strategies';

/** A new rule from the header button; a new strategy is a keyword bid-lowering rule. */
export function newEditor(mode: PageMode): EditorState {
  const form =
    mode === 'strategies'
      ? { ...DEFAULT_FORM, scopeKind: 'keyword', actionKind: 'decrease_bid' }
      : { ...DEFAULT_FORM };
  return { form, combinator: 'all', campaignId: null, extra: [], keptFilter: {} };
}

export interface RuleTemplate {
  id: 'launch' | 'scale' | 'liquidate';
  scopeKind: string;
  condition: RuleCondition;
  periodDays: number;
  actionKind: string;
  actionValue: number;
  extra: RuleCondition[];
}

export const TEMPLATES: readonly RuleTemplate[] = [
  {
    id: 'launch',
    scopeKind: 'keyword',
    condition: { metric: 'acos', operator: 'lte', threshold: 60 },
    periodDays: 3,
    actionKind: 'increase_bid',
    actionValue: 10,
    extra: [],
  },
  {
    id: 'scale',
    scopeKind: 'keyword',
    condition: { metric: 'acos', operator: 'gt', threshold: 30 },
    periodDays: 7,
    actionKind: 'decrease_bid',
    actionValue: 15,
    extra: [],
  },
  {
    id: 'liquidate',
    scopeKind: 'campaign',
    condition: { metric: 'spend', operator: 'gt', threshold: 50 },
    periodDays: 7,
    actionKind: 'pause',
    actionValue: 10,
    extra: [{ metric: 'orders', operator: 'eq', threshold: 0 }],
  },
];

/**
 * A template's values; its rule name is the template's shown name and what it watches, a whole
 * name the user may keep or change.
 */
export function templateEditor(template: RuleTemplate, name: string, summary: string): EditorState {
  return {
    form: {
      ...DEFAULT_FORM,
      ruleName: `${name} — ${summary}`,
      scopeKind: template.scopeKind,
      metric: template.condition.metric,
      operator: template.condition.operator,
      threshold: String(template.condition.threshold),
      periodDays: String(template.periodDays),
      actionKind: template.actionKind,
      actionValue: String(template.actionValue),
    },
    combinator: 'all',
    campaignId: null,
    extra: template.extra.map((condition) => ({ ...condition })),
    keptFilter: {},
  };
}

const text = (value: unknown, fallback: string) =>
  value === undefined || value === null ? fallback : String(value);

/** An existing rule opened for editing; the first condition fills the form. */
export function ruleEditor(rule: AutomationRule): EditorState {
  const [first, ...rest] = ruleConditions(rule);
  const params = rule.action?.params ?? {};
  const protection = params.protection ?? {};
  const form: RuleForm = {
    ...DEFAULT_FORM,
    ruleName: rule.ruleName ?? '',
    scopeKind: rule.scopeKind ?? DEFAULT_FORM.scopeKind,
    metric: first?.metric ?? DEFAULT_FORM.metric,
    operator: first?.operator ?? DEFAULT_FORM.operator,
    threshold: text(first?.threshold, DEFAULT_FORM.threshold),
    periodDays: text(rule.condition?.period_days, '7'),
    actionKind: rule.action?.kind ?? DEFAULT_FORM.actionKind,
    actionValue: text(params.value, '10'),
  };
  for (const field of PROTECTION_FIELDS) form[field] = text(protection[field], form[field]);
  const { campaignId, ...keptFilter } = rule.scopeFilter ?? {};
  return {
    form,
    combinator: rule.condition?.combinator === 'any' ? 'any' : 'all',
    campaignId:
      campaignId === undefined || campaignId === null || campaignId === ''
        ? null
        : String(campaignId),
    extra: rest.map((condition) => ({ ...condition })),
    keptFilter,
  };
}

/** The threshold as typed, when it is a number the rule can compare with. */
export function thresholdValue(threshold: string): number | null {
  const parsed = parseNumberField(threshold, NUMBER_FIELDS.threshold);
  return parsed.ok ? parsed.value : null;
}

export function canAddCondition(state: EditorState): boolean {
  return state.extra.length < MAX_EXTRA_CONDITIONS && thresholdValue(state.form.threshold) !== null;
}

/** Keeps the form's condition as an extra one; the form keeps its values. */
export function addCondition(state: EditorState): EditorState {
  const threshold = thresholdValue(state.form.threshold);
  if (!canAddCondition(state) || threshold === null) return state;
  const { metric, operator } = state.form;
  return { ...state, extra: [...state.extra, { metric, operator, threshold }] };
}

export function removeCondition(state: EditorState, index: number): EditorState {
  return { ...state, extra: state.extra.filter((_, at) => at !== index) };
}

export type NumberField = 'actionValue' | ProtectionField;

/** What each number of the editor may hold. */
export function numberRules(field: NumberField, actionKind: string): NumberFieldRules {
  switch (field) {
    case 'actionValue':
      return actionKind === 'adjust_bid' ? NUMBER_FIELDS.bid : { decimals: 2, above: 0, max: 100 };
    case 'minClicks':
    case 'cooldownHours':
      return { decimals: 0, min: 0 };
    case 'maxChanges':
      return { decimals: 0, min: 1 };
    case 'minSpend':
      return { decimals: 2, min: 0 };
    case 'minBid':
    case 'maxBid':
      return NUMBER_FIELDS.bid;
    case 'maxAdjustmentPct':
      return { decimals: 2, above: 0, max: 100 };
  }
}

/** The number fields the editor shows for an action, in the order they appear. */
export function shownNumberFields(actionKind: string): NumberField[] {
  const bidAction = actionKind !== 'pause';
  return [
    ...(bidAction ? (['actionValue'] as const) : []),
    ...PROTECTION_FIELDS.filter((field) => bidAction || !BID_ONLY_FIELDS.includes(field)),
  ];
}

export type FormProblem =
  | { kind: 'name' }
  | { kind: 'threshold' }
  | { kind: 'scopeAction' }
  | { kind: 'number'; field: NumberField; error: NumberFieldError; rules: NumberFieldRules }
  | { kind: 'bidBounds' };

export type CheckedForm =
  { ok: true; definition: RuleDefinition } | { ok: false; problem: FormProblem };

// Hidden fields keep what they hold; one that holds no number is sent as nothing rather than 0.
function looseNumber(value: string): number | null {
  const parsed = parseNumberField(value, { allowNegative: true });
  return parsed.ok ? parsed.value : null;
}

/**
 * Checks the editor in order and builds the definition. Only the first problem is reported.
 * `accountId` is the scope's account, which a new rule's filter names; an edited rule keeps the
 * account and campaign list it was saved with.
 */
export function checkEditor(state: EditorState, accountId: string | null): CheckedForm {
  const { form } = state;
  if (form.ruleName.trim() === '') return { ok: false, problem: { kind: 'name' } };
  const period = Number(form.periodDays);
  const threshold = thresholdValue(form.threshold);
  if (
    !PERIODS.some((allowed) => allowed === period) ||
    form.periodDays.trim() === '' ||
    threshold === null
  )
    return { ok: false, problem: { kind: 'threshold' } };
  if (form.scopeKind !== 'keyword' && form.actionKind !== 'pause')
    return { ok: false, problem: { kind: 'scopeAction' } };

  // A number the user cannot see is not theirs to fix; only the shown fields must be valid.
  const numbers = {} as Record<NumberField, number | null>;
  const shown = shownNumberFields(form.actionKind);
  for (const field of ['actionValue', ...PROTECTION_FIELDS] as NumberField[]) {
    if (!shown.includes(field)) {
      numbers[field] = looseNumber(form[field]);
      continue;
    }
    const rules = numberRules(field, form.actionKind);
    const parsed = parseNumberField(form[field], rules);
    if (!parsed.ok)
      return { ok: false, problem: { kind: 'number', field, error: parsed.error, rules } };
    numbers[field] = parsed.value;
  }
  if (
    shown.includes('maxBid') &&
    numbers.minBid !== null &&
    numbers.maxBid !== null &&
    numbers.maxBid < numbers.minBid
  )
    return { ok: false, problem: { kind: 'bidBounds' } };

  const protection = Object.fromEntries(
    PROTECTION_FIELDS.map((field) => [field, numbers[field]]),
  ) as unknown as RuleProtection;
  return {
    ok: true,
    definition: {
      ruleName: form.ruleName.trim(),
      scopeKind: form.scopeKind,
      scopeFilter: {
        ...(accountId !== null ? { accountId } : {}),
        ...state.keptFilter,
        ...(state.campaignId !== null ? { campaignId: state.campaignId } : {}),
      },
      condition: {
        combinator: state.combinator,
        conditions: [
          { metric: form.metric, operator: form.operator, threshold },
          ...state.extra.map((condition) => ({ ...condition })),
        ],
        period_days: period,
      },
      action: { kind: form.actionKind, params: { value: numbers.actionValue, protection } },
      isEnabled: false,
    },
  };
}
