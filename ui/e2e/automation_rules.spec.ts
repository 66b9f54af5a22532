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
const toNextHour = (ms: number) => HOUR_MS - (ms % HOUR_MS);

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
  // The first list of the page comes with the whole page's code: slow on a busy machine.
  await expect(shownPanel(page).getByRole('table', { name: '规则列表' })).toBeVisible({
    timeout: 30_000,
  });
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

interface KeywordRow {
  id: string;
  keywordText: string;
  state: string;
  isNegative: boolean;
  metrics?: { clicks: number; spend: number; sales: number };
}

interface ExecutionRow {
  afterData: { objectId: string; objectName: string; status: string };
}

test('a rule from a template previews what the figures say, goes live and pauses a keyword at the hour', async ({
  page,
}) => {
  // Sign-in tokens last an hour on the sandbox clock: sign in at most 40 minutes before the next
  // full hour, so the jump past it keeps the page signed in.
  let clockOffset = 0;
  if (toNextHour(Date.now()) > 40 * 60_000) {
    clockOffset = 20 * 60_000;
    await advanceClock(clockOffset);
  }
  await openRules(page);
  const panel = shownPanel(page);

  // "Scale" watches keywords with ACoS above 30 % over 7 days; made a pause of at most one keyword
  // of one towel campaign.
  await panel.getByRole('tab', { name: '模板' }).click();
  await panel.getByRole('button', { name: '稳定放量' }).click();
  const editor = page.getByRole('dialog', { name: '新建规则' });
  await editor.getByRole('textbox', { name: '规则名称 *' }).fill('Pause costly towel keywords');
  await editor.getByRole('combobox', { name: '广告活动范围' }).click();
  await page.getByRole('option', { name: 'SP - Towels - Competitor ASINs 9', exact: true }).click();
  await editor.getByRole('combobox', { name: '操作', exact: true }).click();
  await page.getByRole('option', { name: '暂停', exact: true }).click();
  await editor.getByRole('textbox', { name: '每次最多对象数' }).fill('1');
  await editor.getByRole('button', { name: '创建' }).click();
  await expect(editor).toBeHidden();

  // The keyword list's own figures over the same 7 days name the keywords the rule must match.
  const keywords = await callApiAs<KeywordRow[]>(
    'operator',
    'GET',
    `/ads/keywords?accountId=${ACCOUNT}&campaignId=cmp-9`,
  );
  const costly = keywords
    .filter(
      ({ state, isNegative, metrics }) =>
        state === 'enabled' &&
        !isNegative &&
        metrics !== undefined &&
        metrics.clicks >= 1 &&
        metrics.sales > 0 &&
        metrics.spend / metrics.sales > 0.3,
    )
    .map(({ keywordText }) => keywordText)
    .sort();
  expect(costly.length).toBeGreaterThan(1);

  await panel.getByRole('tab', { name: '规则', exact: true }).first().click();
  const row = panel.getByRole('row', { name: /Pause costly towel keywords/ });
  await row.getByRole('button', { name: '预览匹配' }).click();
  const result = page.getByRole('dialog', { name: '评估结果（模拟运行）' });
  const hits = result.getByRole('table').getByRole('row');
  await expect(hits).toHaveCount(costly.length + 1);
  const names = (await hits.locator('td:first-child').allTextContents()).sort();
  expect(names).toEqual(costly);
  await result.getByRole('button', { name: '关闭' }).click();

  await row.getByRole('button', { name: '执行模式' }).click();
  const mode = page.getByRole('dialog', { name: '执行模式' });
  await mode.getByRole('checkbox', { name: '我已检查账户、规则和保护条件，确认此模式' }).check();
  await mode.getByRole('button', { name: '我已检查账户、规则和保护条件，确认此模式' }).click();
  await expect(mode).toBeHidden();
  await expect(row).toContainText('实际执行');
  await expect(row.getByRole('switch')).toBeChecked();

  // Passing the full hour runs the enabled rules before the clock answers.
  await advanceClock(toNextHour(Date.now() + clockOffset) + 5_000);
  const executions = await callApiAs<ExecutionRow[]>(
    'operator',
    'GET',
    `/ads/automation-rules/executions?accountId=${ACCOUNT}`,
  );
  expect(executions).toHaveLength(1);
  const paused = executions[0].afterData;
  expect(costly).toContain(paused.objectName);

  // Pages opened from here keep the account in scope.
  await page
    .getByRole('navigation', { name: 'Tavrin Ads' })
    .getByRole('button', { name: '广告管理' })
    .click();
  const workbench = shownPanel(page);
  await expect(workbench.getByRole('heading', { name: '商品推广' })).toBeVisible();
  await expect(workbench.getByRole('combobox', { name: '广告账户' })).toHaveValue(
    'Northwind Home Ads',
  );
  await workbench.getByRole('tab', { name: '投放', exact: true }).click();
  await workbench.getByRole('combobox', { name: '状态' }).click();
  await page.getByRole('option', { name: 'paused', exact: true }).click();
  await expect(
    workbench.getByRole('row').filter({ hasText: paused.objectName }).filter({ hasText: '已暂停' }),
  ).not.toHaveCount(0);

  await page
    .getByRole('navigation', { name: 'Tavrin Ads' })
    .getByRole('button', { name: '数据与复盘' })
    .click();
  await page
    .getByRole('complementary', { name: '数据与复盘' })
    .getByRole('button', { name: '操作日志' })
    .click();
  const log = shownPanel(page);
  await expect(log.getByRole('combobox', { name: '广告账户' })).toHaveValue('Northwind Home Ads');
  const change = log
    .getByRole('table', { name: '操作日志' })
    .getByRole('row')
    .filter({ hasText: paused.objectId });
  await expect(change).toContainText('规则');
  await expect(change).toContainText('paused');
});
