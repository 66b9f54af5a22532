import { readFile } from 'node:fs/promises';
import { expect, test, type Page } from '@playwright/test';
import { advanceClock, REPORT_STEP_MS, resetSandbox, scriptReportTask, signIn } from './sandbox';

test.beforeEach(async () => {
  test.slow();
  await resetSandbox();
});

const shownPanel = (page: Page) => page.locator('[data-tab-panel]:visible');

/** Signs in and opens the SP reports of the demo's US account. */
async function openSpReports(page: Page): Promise<void> {
  await page.goto('/');
  await signIn(page, 'operator');
  // The group opens its first page, the SP reports.
  await page
    .getByRole('navigation', { name: 'Tavrin Ads' })
    .getByRole('button', { name: '数据与复盘' })
    .click();
  const panel = shownPanel(page);
  await expect(panel.getByRole('heading', { name: 'SP 广告报表' })).toBeVisible();
  await panel.getByRole('combobox', { name: '广告账户' }).click();
  await page.getByRole('option', { name: 'Northwind Home Ads', exact: true }).click();
}

/** Requests a report of the current kind and answers the queued task's id. */
async function requestReport(page: Page): Promise<string> {
  const panel = shownPanel(page);
  await panel.getByRole('button', { name: '请求报表' }).click();
  const dialog = page.getByRole('dialog', { name: '确认报表请求' });
  await expect(dialog.getByText(/^SP · 广告活动 · /)).toBeVisible();
  await dialog.getByRole('button', { name: '提交请求' }).click();
  await expect(dialog).toBeHidden();
  const queued = panel.getByRole('status').filter({ hasText: '请求已排队：' });
  await expect(queued).toBeVisible();
  return ((await queued.innerText()).split('：')[1] ?? '').trim();
}

test('a requested report completes in the tasks view and its rows export as CSV', async ({
  page,
}) => {
  await openSpReports(page);
  const id = await requestReport(page);
  const panel = shownPanel(page);
  const task = panel.getByRole('table', { name: '报表任务' }).locator(`tr[data-task-id="${id}"]`);
  await expect(task.getByText('等待中', { exact: true })).toBeVisible();

  await advanceClock(REPORT_STEP_MS * 4);
  // The open tasks view polls; the completed task shows without a manual refresh.
  await expect(task.getByText('就绪', { exact: true })).toBeVisible({ timeout: 15_000 });

  await panel.getByRole('tab', { name: '明细' }).click();
  const table = panel.getByRole('table', { name: '报表明细' });
  await expect(table.locator('tbody tr').first()).toContainText('SP · 广告活动');
  // The export names how many rows are loaded (the table draws only the rows in view).
  const exportButton = panel.getByRole('button', { name: /^导出已加载的 \d+ 行$/ });
  const count = Number(/\d+/.exec(await exportButton.innerText())?.[0]);
  expect(count).toBeGreaterThan(0);
  const [download] = await Promise.all([page.waitForEvent('download'), exportButton.click()]);
  expect(download.suggestedFilename()).toMatch(
    /^sp_campaigns-\d{4}-\d{2}-\d{2}-\d{4}-\d{2}-\d{2}\.csv$/,
  );
  const bytes = await readFile(await download.path());
  expect([...bytes.subarray(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
  const lines = bytes.subarray(3).toString('utf8').split('\r\n');
  expect(lines[0]).toBe(
    '"date","reportKind","dimension","impressions","clicks","spend","sales","orders","acos"',
  );
  expect(lines).toHaveLength(count + 1);
  expect(lines[1]).toMatch(/^"\d{4}-\d{2}-\d{2}","sp_campaigns","/);
  // Every line break is CRLF.
  expect(bytes.toString('utf8')).not.toMatch(/[^\r]\n/);
});

test('a task that failed downloading is retried to completion', async ({ page }) => {
  await scriptReportTask({ outcome: 'failed', stage: 'downloading', message: 'Download expired' });
  await openSpReports(page);
  const id = await requestReport(page);
  const panel = shownPanel(page);
  const task = panel.getByRole('table', { name: '报表任务' }).locator(`tr[data-task-id="${id}"]`);
  await advanceClock(REPORT_STEP_MS * 2);
  await expect(task.getByText('失败', { exact: true })).toBeVisible({ timeout: 15_000 });
  await expect(task.getByText('Download expired')).toBeVisible();

  await task.getByRole('button', { name: '重试失败任务' }).click();
  await expect(task.getByText('等待中', { exact: true })).toBeVisible();
  await advanceClock(REPORT_STEP_MS * 4);
  await panel.getByRole('button', { name: '刷新任务' }).click();
  await expect(task.getByText('就绪', { exact: true })).toBeVisible();
});
