import { expect, test, type Page } from '@playwright/test';
import {
  advanceClock,
  callApiAs,
  openFromRail,
  resetSandbox,
  scriptRuleExecution,
  shownPanel,
  signIn,
} from './sandbox';

const ACCOUNT = 'acct-0001';
const HOUR_MS = 3_600_000;

test.beforeEach(async () => {
  test.slow();
  await resetSandbox();
});

/** Signs in and opens the rules page under the demo's US account. */
async function openRules(page: Page): Promise<void> {
  await page.goto('/');
  await signIn(page, 'operator');
  await openFromRail(page, '自动化', '自动化规则');
  await shownPanel(page).getByRole('combobox', { name: '广告账户' }).click();
  await page.getByRole('option', { name: 'Northwind Home Ads', exact: true }).click();
  await expect(shownPanel(page).getByRole('table', { name: '规则列表' })).toBeVisible();
}

test('an execution whose outcome Amazon never confirmed is reconciled by hand and its rule disabled', async ({
  page,
}) => {
  const rule = await callApiAs<{ id: string; updatedAt: string }>(
    'operator',
    'POST',
    '/ads/automation-rules',
    {
      ruleName: 'Pause costly keywords',
      scopeKind: 'keyword',
      scopeFilter: { accountId: ACCOUNT },
      condition: {
        combinator: 'all',
        conditions: [{ metric: 'acos', operator: 'gt', threshold: 30 }],
        period_days: 7,
      },
      action: {
        kind: 'pause',
        params: {
          value: 10,
          protection: {
            minClicks: 1,
            minSpend: 0,
            cooldownHours: 24,
            maxChanges: 1,
            minBid: 0.02,
            maxBid: 10,
            maxAdjustmentPct: 20,
          },
        },
      },
      isEnabled: false,
    },
  );
  await callApiAs('operator', 'PATCH', `/ads/automation-rules/${rule.id}`, {
    mode: 'live',
    isEnabled: true,
    confirmed: true,
    expectedVersion: rule.updatedAt,
  });
  await scriptRuleExecution('keywords', 'unknown');
  // Moving the clock past the hour runs the enabled rules before it answers.
  await advanceClock(HOUR_MS);

  await openRules(page);
  const panel = shownPanel(page);
  await panel.getByRole('tab', { name: '执行历史' }).click();
  const execution = panel
    .getByRole('table', { name: '自动化执行记录' })
    .getByRole('row', { name: /Pause costly keywords/ });
  await expect(execution).toContainText('结果未知');
  await execution.getByRole('button', { name: '核对并停用规则' }).click();
  await expect(panel.getByRole('status')).toHaveText('当前值与目标一致。规则已停用。');
  await expect(execution).toContainText('已核对：数值一致');
  await expect(execution.getByRole('button', { name: '核对并停用规则' })).toHaveCount(0);

  await panel.getByRole('tab', { name: '规则', exact: true }).first().click();
  await expect(
    panel.getByRole('row', { name: /Pause costly keywords/ }).getByRole('switch'),
  ).not.toBeChecked();
});
