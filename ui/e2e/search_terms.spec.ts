import { expect, test } from '@playwright/test';
import { openSpWorkbench, resetSandbox, shownPanel } from './sandbox';

test.beforeEach(async () => {
  test.slow();
  await resetSandbox();
});

test('three waste terms harvested as exact negatives show among the campaign negatives', async ({
  page,
}) => {
  await openSpWorkbench(page);
  const panel = shownPanel(page);
  await panel.getByRole('tab', { name: '搜索词', exact: true }).click();
  await panel.getByRole('tab', { name: '有花费无转化' }).click();

  // Keep to the campaign of the costliest waste term.
  const table = panel.getByRole('table', { name: '搜索词候选' });
  const firstSource = table.locator('tbody tr').first().locator('td').nth(2).locator('p').first();
  const campaign = (await firstSource.textContent()) ?? '';
  await panel.getByRole('combobox', { name: '来源广告活动' }).click();
  await page.getByRole('option', { name: campaign, exact: true }).click();

  const rows = table.locator('tbody tr');
  await expect(rows.nth(2)).toBeVisible();
  const terms: string[] = [];
  for (let i = 0; i < 3; i += 1) {
    terms.push(((await rows.nth(i).locator('td').nth(1).textContent()) ?? '').trim());
    await rows.nth(i).getByRole('checkbox').check();
  }
  expect(new Set(terms).size).toBe(3);
  await panel.getByRole('button', { name: '添加为否定' }).first().click();

  const dialog = page.getByRole('dialog');
  await expect(dialog.getByRole('combobox', { name: '目标广告活动' })).toHaveValue(campaign);
  await dialog.getByRole('combobox', { name: '投放层级' }).click();
  await page.getByRole('option', { name: '整个广告活动' }).click();
  await dialog.getByRole('checkbox', { name: /我已核对/ }).check();
  await dialog.getByRole('button', { name: '确认提交 3 项' }).click();
  await expect(dialog.getByText(/ — 成功$/)).toHaveCount(3);
  await dialog.getByRole('button', { name: '关闭' }).click();

  await panel.getByRole('tab', { name: '否定投放', exact: true }).click();
  await panel.getByRole('tab', { name: '广告活动否定关键词', exact: true }).click();
  for (const term of terms) {
    await expect(panel.getByText(term, { exact: true }).first()).toBeVisible();
  }
});
