import {
  ruleConditions,
  ruleCoversCampaign,
  type AutomationRule,
} from '../automation_rules_client';

describe('rules covering a campaign', () => {
  it.each([
    ['no filter', undefined, true],
    ['a filter naming no campaign', { adType: 'sp' }, true],
    ['this campaign by id', { campaignId: 'cmp-1' }, true],
    ['another campaign by id', { campaignId: 'cmp-2' }, false],
    ['a list holding this campaign', { campaignIds: ['cmp-2', 'cmp-1'] }, true],
    ['a list without it', { campaignIds: ['cmp-2'] }, false],
    ['an empty list', { campaignIds: [] }, false],
    ['a filter stored as JSON text', '{"campaignIds":["cmp-1"]}', true],
    ['unreadable filter text', '{not json', true],
  ])('%s', (_, filter, covered) => {
    expect(ruleCoversCampaign(filter, 'cmp-1')).toBe(covered);
  });
});

describe('rule conditions', () => {
  it.each<[string, AutomationRule['condition'], string[]]>([
    ['no condition', null, []],
    [
      'the compound form, in order',
      {
        combinator: 'any',
        conditions: [
          { metric: 'spend', operator: 'gt', threshold: 50 },
          { metric: 'orders', operator: 'eq', threshold: 0 },
        ],
      },
      ['spend gt 50', 'orders eq 0'],
    ],
    [
      'a single legacy condition',
      { metric: 'acos', operator: 'gte', threshold: 40 },
      ['acos gte 40'],
    ],
  ])('%s', (_, condition, expected) => {
    const read = ruleConditions({ id: 1, condition }).map(
      ({ metric, operator, threshold }) => `${metric} ${operator} ${threshold}`,
    );
    expect(read).toEqual(expected);
  });
});
