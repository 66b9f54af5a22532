import { expect, test, type Page } from '@playwright/test';
import {
  injectFault,
  openSpWorkbench,
  postNotification,
  resetSandbox,
  shownPanel,
  signIn,
} from './sandbox';

test.beforeEach(async () => {
  await resetSandbox();
});

/** Signs in and opens the enabled SP campaigns of the demo's US account. */
async function openEnabledSpCampaigns(page: Page): Promise<void> {
  await openSpWorkbench(page);
  await shownPanel(page).getByRole('combobox', { name: '状态' }).click();
  await page.getByRole('option', { name: '已启用', exact: true }).click();
}

/** The text of a row's cell under the column headed `header`. */
async function cellUnder(page: Page, row: ReturnType<Page['getByRole']>, header: string) {
  const headers = await shownPanel(page).getByRole('columnheader').allInnerTexts();
  const index = headers.findIndex((text) => text.trim() === header);
  expect(index).toBeGreaterThanOrEqual(0);
  return (await row.getByRole('cell').nth(index).innerText()).trim();
}

test('a campaign opened from the SP list shows its row figures, takes a new budget and a pause, and logs both', async ({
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

  await detail.getByRole('button', { name: '编辑' }).click();
  const dialog = page.getByRole('dialog', { name: '编辑广告活动' });
  const budget = dialog.getByRole('textbox', { name: /每日预算/ });
  await budget.fill('123.45');
  await dialog.getByRole('button', { name: '保存' }).click();
  await expect(dialog).toBeHidden();
  await expect(detail.getByText(/每日预算: .*123\.45/)).toBeVisible();

  await detail.getByRole('button', { name: '暂停广告活动' }).click();
  await expect(detail.getByRole('button', { name: '启用广告活动' })).toBeVisible();

  await detail.getByRole('tab', { name: '日志' }).click();
  await expect(detail.getByText(/enabled → paused/).first()).toBeVisible();
  await expect(detail.getByText(/budgetAmount: .* → 123\.45/).first()).toBeVisible();
});

test('a failed product list reads again on Retry and lets the operator hide a column', async ({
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

  await injectFault('/ads/product-ads', 503, 1, { method: 'GET' });
  await detail.getByRole('tab', { name: '商品', exact: true }).click();
  await expect(detail.getByText('无法加载数据')).toBeVisible();
  await detail.getByRole('button', { name: '重试' }).click();
  const table = detail.getByRole('table', { name: '商品' });
  await expect(table.getByRole('row').nth(1)).toBeVisible();
  await expect(table.getByRole('columnheader', { name: 'ASIN' })).toBeVisible();

  await detail.getByRole('button', { name: '列' }).click();
  await page.getByRole('dialog', { name: '列' }).getByRole('checkbox', { name: 'ASIN' }).click();
  await expect(table.getByRole('columnheader', { name: 'ASIN' })).toHaveCount(0);
});

test('a campaign of another account opened by its address shows the failure view', async ({
  page,
}) => {
  // cmp-46 belongs to the Canadian account; the address asks for it under the US account.
  await postNotification({
    username: 'operator',
    title: 'E2E campaign link',
    body: 'Look at this campaign.',
    type: 'ads.campaign',
    severity: 'info',
    data: { link: '/sd/campaigns/cmp-46?adAccountId=acct-0001' },
  });
  await page.goto('/');
  await signIn(page, 'operator');
  await page.getByRole('button', { name: '消息' }).click();
  await page
    .getByRole('dialog', { name: '消息' })
    .getByRole('button', { name: /^E2E campaign link/ })
    .click();
  const centre = page.getByRole('dialog', { name: '消息中心' });
  await centre
    .getByRole('region', { name: 'E2E campaign link' })
    .getByRole('link', { name: '前往处理' })
    .click();
  await expect(centre).toBeHidden();

  const detail = shownPanel(page);
  await expect(detail.getByText(/无法加载或属于其他店铺/)).toBeVisible();
  await expect(detail.getByRole('heading', { name: /^SD - / })).toHaveCount(0);
});
