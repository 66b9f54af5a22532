import {
  addCondition,
  canAddCondition,
  checkEditor,
  DEFAULT_FORM,
  newEditor,
  ruleEditor,
  templateEditor,
  TEMPLATES,
  type EditorState,
  type RuleForm,
} from '../rule_form';

const editor = (form: Partial<RuleForm>, extra: Partial<EditorState> = {}): EditorState => ({
  ...newEditor('rules'),
  ...extra,
  form: { ...DEFAULT_FORM, ruleName: 'Cap spend', ...form },
});

const problemOf = (state: EditorState) => {
  const checked = checkEditor(state, 'us-1');
  return checked.ok ? 'ok' : checked.problem.kind;
};

describe('saving the editor', () => {
  // Each case breaks everything the earlier checks let through, so only the first may answer.
  it.each<[string, Partial<RuleForm>, string]>([
    [
      'blank name first, whatever else is wrong',
      {
        ruleName: '  ',
        periodDays: '5',
        scopeKind: 'campaign',
        actionKind: 'increase_bid',
        actionValue: '',
      },
      'name',
    ],
    ['a period of 5 days', { periodDays: '5', actionKind: 'increase_bid' }, 'threshold'],
    [
      'a threshold that is no number',
      { threshold: '30%', actionKind: 'increase_bid' },
      'threshold',
    ],
    ['a blank threshold', { threshold: ' ' }, 'threshold'],
    ['a negative threshold', { threshold: '-1' }, 'threshold'],
    [
      'a bid action on ad groups',
      { scopeKind: 'ad_group', actionKind: 'increase_bid', actionValue: 'abc' },
      'scopeAction',
    ],
    [
      'a bid action on campaigns',
      { scopeKind: 'campaign', actionKind: 'adjust_bid' },
      'scopeAction',
    ],
    ['a pause on keywords', { scopeKind: 'keyword', actionKind: 'pause' }, 'ok'],
    ['a threshold of 0', { threshold: '0' }, 'ok'],
  ])('%s', (_, form, expected) => {
    expect(problemOf(editor(form))).toBe(expected);
  });

  it.each(['1', '3', '7', '14', '30'])('accepts a period of %s days', (periodDays) => {
    expect(problemOf(editor({ periodDays }))).toBe('ok');
  });

  // An empty or non-numeric number would reach the service as 0 or null and change bids by it.
  it.each<[string, Partial<RuleForm>, string, string]>([
    ['an empty change percent', { actionValue: '' }, 'actionValue', 'blank'],
    ['a change percent in words', { actionValue: 'ten' }, 'actionValue', 'invalid'],
    ['a change percent of 0', { actionValue: '0' }, 'actionValue', 'above'],
    ['a change percent over 100', { actionValue: '150' }, 'actionValue', 'max'],
    [
      'a target bid below the platform minimum',
      { actionKind: 'adjust_bid', actionValue: '0.01' },
      'actionValue',
      'min',
    ],
    [
      'a target bid with three decimals',
      { actionKind: 'adjust_bid', actionValue: '0.505' },
      'actionValue',
      'decimals',
    ],
    ['fractional minimum clicks', { minClicks: '1.5' }, 'minClicks', 'decimals'],
    ['a blank minimum spend', { minSpend: '' }, 'minSpend', 'blank'],
    ['a negative cooldown', { cooldownHours: '-2' }, 'cooldownHours', 'invalid'],
    ['no object per run', { maxChanges: '0' }, 'maxChanges', 'min'],
    ['a minimum bid in words', { minBid: 'low' }, 'minBid', 'invalid'],
    ['a blank maximum bid', { maxBid: '' }, 'maxBid', 'blank'],
    ['an adjustment over 100 %', { maxAdjustmentPct: '101' }, 'maxAdjustmentPct', 'max'],
  ])('refuses %s and names the field', (_, form, field, error) => {
    const checked = checkEditor(
      editor({ scopeKind: 'keyword', actionKind: 'increase_bid', ...form }),
      'us-1',
    );
    expect(checked.ok ? null : checked.problem).toMatchObject({ kind: 'number', field, error });
  });

  it('refuses a maximum bid below the minimum bid', () => {
    const state = editor({
      scopeKind: 'keyword',
      actionKind: 'decrease_bid',
      minBid: '2',
      maxBid: '1',
    });
    expect(problemOf(state)).toBe('bidBounds');
  });

  it('lets a pause rule through with bid fields it does not show, sending what they hold', () => {
    const checked = checkEditor(editor({ actionValue: 'x', maxBid: '' }), null);
    expect(checked.ok && checked.definition.action).toEqual({
      kind: 'pause',
      params: {
        value: null,
        protection: {
          minClicks: 1,
          minSpend: 0,
          cooldownHours: 24,
          maxChanges: 20,
          minBid: 0.02,
          maxBid: null,
          maxAdjustmentPct: 20,
        },
      },
    });
  });

  it('builds the definition: form condition first, the scope account, disabled', () => {
    const state = editor(
      { ruleName: ' Stop bleeding ', metric: 'spend', threshold: '50', periodDays: '14' },
      {
        combinator: 'any',
        campaignId: 'cmp-7',
        extra: [{ metric: 'orders', operator: 'eq', threshold: 0 }],
      },
    );
    const created = checkEditor(state, 'us-1');
    expect(created.ok && created.definition).toMatchObject({
      ruleName: 'Stop bleeding',
      scopeKind: 'campaign',
      scopeFilter: { accountId: 'us-1', campaignId: 'cmp-7' },
      condition: {
        combinator: 'any',
        conditions: [
          { metric: 'spend', operator: 'gt', threshold: 50 },
          { metric: 'orders', operator: 'eq', threshold: 0 },
        ],
        period_days: 14,
      },
      isEnabled: false,
    });
  });

  // An edit sends the filter back whole: without it the account or a campaign list written by
  // the campaign detail would be lost and the rule would widen to every campaign.
  it.each<[string, Record<string, unknown>, string | null, Record<string, unknown>]>([
    [
      'a campaign list, left as all campaigns',
      { accountId: 'us-1', campaignIds: ['cmp-3', 'cmp-4'] },
      null,
      { accountId: 'us-1', campaignIds: ['cmp-3', 'cmp-4'] },
    ],
    [
      'one campaign, kept',
      { accountId: 'us-1', campaignId: 'cmp-7' },
      'cmp-7',
      { accountId: 'us-1', campaignId: 'cmp-7' },
    ],
    [
      'one campaign, cleared',
      { accountId: 'us-1', campaignId: 'cmp-7' },
      null,
      { accountId: 'us-1' },
    ],
    [
      'a campaign chosen beside a campaign list',
      { accountId: 'us-1', campaignIds: ['cmp-3'] },
      'cmp-9',
      { accountId: 'us-1', campaignIds: ['cmp-3'], campaignId: 'cmp-9' },
    ],
  ])('an edit keeps the scope it was saved with: %s', (_, saved, chosen, sent) => {
    const opened = ruleEditor({
      id: 'rule-1',
      ruleName: 'Stop bleeding',
      scopeKind: 'campaign',
      scopeFilter: saved,
      condition: {
        combinator: 'all',
        conditions: [{ metric: 'spend', operator: 'gt', threshold: 50 }],
        period_days: 7,
      },
      action: { kind: 'pause', params: { value: 10 } },
    });
    const edited = checkEditor({ ...opened, campaignId: chosen }, 'us-1');
    expect(edited.ok && edited.definition.scopeFilter).toEqual(sent);
  });
});

describe('opening the editor', () => {
  it('starts a strategy as a keyword bid decrease', () => {
    expect(newEditor('strategies').form).toMatchObject({
      scopeKind: 'keyword',
      actionKind: 'decrease_bid',
    });
  });

  it.each([
    [
      'launch',
      {
        scopeKind: 'keyword',
        metric: 'acos',
        operator: 'lte',
        threshold: '60',
        periodDays: '3',
        actionKind: 'increase_bid',
        actionValue: '10',
      },
      0,
    ],
    [
      'scale',
      {
        scopeKind: 'keyword',
        metric: 'acos',
        operator: 'gt',
        threshold: '30',
        periodDays: '7',
        actionKind: 'decrease_bid',
        actionValue: '15',
      },
      0,
    ],
    [
      'liquidate',
      {
        scopeKind: 'campaign',
        metric: 'spend',
        operator: 'gt',
        threshold: '50',
        periodDays: '7',
        actionKind: 'pause',
      },
      1,
    ],
  ] as const)('fills the %s template', (id, form, extraCount) => {
    const template = TEMPLATES.find((entry) => entry.id === id);
    if (!template) throw new Error(id);
    const state = templateEditor(template, 'Named', 'what it watches');
    expect(state.form).toMatchObject({ ...form, ruleName: 'Named — what it watches' });
    expect(state.extra).toHaveLength(extraCount);
  });

  it('opens a legacy single-condition rule with no extra conditions and defaults for the rest', () => {
    const state = ruleEditor({
      id: 4,
      ruleName: 'Old',
      scopeKind: 'keyword',
      condition: { metric: 'ctr', operator: 'lt', threshold: 0.2 },
      action: { kind: 'decrease_bid', params: { protection: { maxChanges: 5 } } },
    });
    expect(state.extra).toEqual([]);
    expect(state.form).toMatchObject({
      metric: 'ctr',
      threshold: '0.2',
      periodDays: '7',
      actionValue: '10',
      maxChanges: '5',
      minClicks: '1',
    });
  });
});

describe('adding a condition', () => {
  const extra = (count: number) =>
    Array.from({ length: count }, () => ({ metric: 'clicks', operator: 'gt', threshold: 1 }));

  it.each<[string, Partial<RuleForm>, number, boolean]>([
    ['with 8 extra conditions', {}, 8, true],
    ['with 9 extra conditions', {}, 9, false],
    ['with a negative threshold', { threshold: '-1' }, 0, false],
    ['with a threshold that is no number', { threshold: 'x' }, 0, false],
  ])('%s', (_, form, count, allowed) => {
    expect(canAddCondition(editor(form, { extra: extra(count) }))).toBe(allowed);
  });

  it('appends a copy of the form condition and keeps the form as it is', () => {
    const state = editor({ metric: 'orders', operator: 'eq', threshold: '0' });
    const next = addCondition(state);
    expect(next.extra).toEqual([{ metric: 'orders', operator: 'eq', threshold: 0 }]);
    expect(next.form).toEqual(state.form);
  });
});
