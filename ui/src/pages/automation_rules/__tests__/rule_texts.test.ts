import { createTestI18n } from '../../../testing/render';
import { actionText, conditionsSentence } from '../rule_texts';

const spendAndOrders = [
  { metric: 'spend', operator: 'gt', threshold: 50 },
  { metric: 'orders', operator: 'eq', threshold: 0 },
];

describe('rule sentences', () => {
  // Each operator reads once, in words, with its unit; the joiner and period come from the locale.
  it.each([
    [
      'en-US',
      spendAndOrders,
      'all',
      7,
      'Spend above $50.00 and Orders equal to 0 over the last 7 days',
    ],
    ['zh-CN', spendAndOrders, 'all', 7, '近 7 天 花费大于 $50.00 且 订单等于 0'],
    [
      'en-US',
      [{ metric: 'acos', operator: 'lte', threshold: 60 }],
      'any',
      1,
      'ACoS at most 60% over the last day',
    ],
    [
      'zh-CN',
      [
        { metric: 'ctr', operator: 'lt', threshold: 0.5 },
        { metric: 'clicks', operator: 'gte', threshold: 40 },
      ],
      'any',
      null,
      'CTR小于 0.5% 或 点击不低于 40',
    ],
    ['en-US', [{ metric: 'clicks', operator: 'ne', threshold: 3 }], 'all', null, 'Clicks ne 3'],
  ])('%s: %j', (language, conditions, combinator, period, expected) => {
    const { t } = createTestI18n(language);
    expect(conditionsSentence(t, conditions, combinator, period, 'USD')).toBe(expected);
  });

  it.each([
    ['en-US', 'decrease_bid', 15, 'Lower Bid by 15%'],
    ['en-US', 'adjust_bid', 1.2, 'Adjust Bid to $1.20'],
    ['zh-CN', 'increase_bid', 10, '提高竞价 10%'],
    ['zh-CN', 'pause', 10, '暂停'],
  ])('%s action %s', (language, kind, value, expected) => {
    const { t } = createTestI18n(language);
    expect(actionText(t, kind, value, 'USD')).toBe(expected);
  });
});
