import { expect, test, type Page } from '@playwright/test';
import { callApiAs, openFromRail, resetSandbox, shownPanel, signIn } from './sandbox';

test.beforeEach(async () => {
  test.slow();
  await resetSandbox();
});

const LOW = {
  numImpressions: 0.01,
  numClicks: 0.01,
  numCSRT: 0.01,
  numACOS: 0.01,
  absoluteNumImpressions: 1,
  absoluteNumClicks: 1,
  absoluteNumCSRT: 0.1,
  absoluteNumACOS: 0.1,
};

/** Signs in as the operator and opens the metric diagnostics of the warnings page. */
async function openDiagnostics(page: Page): Promise<void> {
  await page.goto('/');
  await signIn(page, 'operator');
  await openFromRail(page, '自动化', '预警与告警');
  const panel = shownPanel(page);
  await panel.getByRole('button', { name: '指标诊断' }).click();
  await expect(panel.getByRole('heading', { name: '预警与提醒' })).toBeVisible();
}

test('a keyword warning card opens its rows in a drawer', async ({ page }) => {
  // Low thresholds, so yesterday's keywords surely raise warnings.
  await callApiAs('operator', 'POST', '/ads/warnings/date', {
    ...LOW,
    recordType: 'keyword',
    ftype: 'yesterday',
  });
  const detail = await callApiAs<{ records: { keyword: string }[]; total: number }>(
    'operator',
    'POST',
    '/ads/warnings/keyword-warning/detail/yesterday/numImpressions',
    { page: 1, pageSize: 50 },
  );
  expect(detail.total).toBeGreaterThan(0);

  await openDiagnostics(page);
  const panel = shownPanel(page);
  await panel.getByRole('tab', { name: '关键词预警' }).click();
  await panel.getByRole('button', { name: '查看详情 曝光下降' }).click();
  const drawer = page.getByRole('dialog', { name: /预警详情 — 曝光下降 \/ yesterday/ });
  await expect(drawer.getByRole('cell', { name: detail.records[0].keyword }).first()).toBeVisible();
});

test('thresholds are saved and read back, and an empty one is refused', async ({ page }) => {
  await openDiagnostics(page);
  const panel = shownPanel(page);
  await panel.getByRole('tab', { name: '阈值配置' }).click();
  await panel.getByRole('combobox', { name: '维度' }).click();
  await page.getByRole('option', { name: '商品', exact: true }).click();
  await panel.getByRole('combobox', { name: '对比基准' }).click();
  await page.getByRole('option', { name: '上一周期' }).click();

  const clicks = panel.getByRole('textbox', { name: '点击下降比例' });
  await expect(clicks).toHaveValue('0.3');
  await clicks.fill('');
  await panel.getByRole('button', { name: '保存配置' }).click();
  await expect(panel.getByText('点击下降比例为空：请输入数值')).toBeVisible();

  await clicks.fill('0.45');
  await panel.getByRole('textbox', { name: '曝光绝对下降' }).fill('2500');
  await panel.getByRole('button', { name: '保存配置' }).click();
  await expect(page.getByText('阈值配置已保存')).toBeVisible();

  // Another basis shows its own values; coming back reads the saved ones.
  await panel.getByRole('combobox', { name: '对比基准' }).click();
  await page.getByRole('option', { name: '昨天' }).click();
  await expect(clicks).toHaveValue('0.3');
  await panel.getByRole('combobox', { name: '对比基准' }).click();
  await page.getByRole('option', { name: '上一周期' }).click();
  await expect(clicks).toHaveValue('0.45');
  await expect(panel.getByRole('textbox', { name: '曝光绝对下降' })).toHaveValue('2500');
  const saved = await callApiAs<Record<string, unknown>>(
    'operator',
    'GET',
    '/ads/warnings/date?recordType=product&ftype=sequent',
  );
  expect(saved).toMatchObject({ numClicks: 0.45, absoluteNumImpressions: 2500 });
});
