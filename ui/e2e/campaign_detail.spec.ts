import { expect, test, type Page } from '@playwright/test';
import { resetSandbox, signIn } from './sandbox';

test.beforeEach(async () => {
  await resetSandbox();
});

const shownPanel = (page: Page) => page.locator('[data-tab-panel]:visible');

/** Signs in and opens the enabled SP campaigns of the demo's US account. */
async function openEnabledSpCampaigns(page: Page): Promise<void> {
  await page.goto('/');
  await signIn(page, 'operator');
  await page
    .getByRole('navigation', { name: 'Tavrin Ads' })
    .getByRole('button', { name: '广告管理' })
    .click();
  const panel = shownPanel(page);
  await panel.getByRole('combobox', { name: '广告账户' }).click();
  await page.getByRole('option', { name: 'Northwind Home Ads', exact: true }).click();
  await panel.getByRole('combobox', { name: '状态' }).click();
  await page.getByRole('option', { name: '已启用', exact: true }).click();
}

/** The text of a row's cell under the column headed `header`. */
async function cellUnder(page: Page, row: ReturnType<Page['getByRole']>, header: string) {
  const headers = await shownPanel(page).getByRole('columnheader').allInnerTexts();
  const index = headers.findIndex((text) => text.trim() === header);
  expect(index).toBeGreaterThanOrEqual(0);
  return (await row.getByRole('cell').nth(index).innerText()).trim();
}

test('a campaign opened from the SP list shows its row figures, pauses and logs it', async ({
  page,
}) => {
  await openEnabledSpCampaigns(page);
  const row = shownPanel(page)
    .getByRole('row')
    .filter({ has: page.getByRole('link', { name: /^SP - / }) })
    .first();
  await expect(row).toBeVisible();
  const name = (await row.getByRole('link').first().innerText()).trim();
  const spend = await cellUnder(page, row, '花费');
  await row.getByRole('link', { name }).click();

  const detail = shownPanel(page);
  await expect(detail.getByRole('heading', { name })).toBeVisible();
  await expect(detail.locator('[data-figure="kpi.spend"]')).toContainText(spend);

  await detail.getByRole('button', { name: '暂停广告活动' }).click();
  await expect(detail.getByRole('button', { name: '启用广告活动' })).toBeVisible();

  await detail.getByRole('tab', { name: '日志' }).click();
  await expect(detail.getByText(/enabled → paused/).first()).toBeVisible();
});

test('the campaign under another account of the organisation is a failure, never shown', async ({
  page,
}) => {
  await openEnabledSpCampaigns(page);
  const link = shownPanel(page)
    .getByRole('link', { name: /^SP - / })
    .first();
  const name = (await link.innerText()).trim();
  await link.click();
  const detail = shownPanel(page);
  await expect(detail.getByRole('heading', { name })).toBeVisible();

  // The same address under another account of the organisation.
  await detail.getByRole('combobox', { name: '广告账户' }).click();
  await page.getByRole('option').filter({ hasNotText: 'Northwind Home Ads' }).first().click();
  await expect(detail.getByText(/无法加载或属于其他店铺/)).toBeVisible();
  await expect(detail.getByRole('heading', { name })).toHaveCount(0);
});
