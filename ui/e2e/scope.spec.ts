import { expect, test, type Page } from '@playwright/test';
import { resetSandbox, SANDBOX_ORIGIN, signIn } from './sandbox';

test.beforeEach(async () => {
  await resetSandbox();
});

// Injected failures must not reach the journeys that run after these.
test.afterEach(async () => {
  await fetch(`${SANDBOX_ORIGIN}/__sandbox/faults`, { method: 'DELETE' });
});

const strip = (page: Page) => page.getByRole('tablist', { name: '打开的功能页' });
const rail = (page: Page) => page.getByRole('navigation', { name: 'Tavrin Ads' });
const shownPanel = (page: Page) => page.locator('[data-tab-panel]:visible');

async function choose(page: Page, box: string, option: string): Promise<void> {
  await shownPanel(page).getByRole('combobox', { name: box }).click();
  await page.getByRole('option', { name: option, exact: true }).click();
}

test('the scope chosen on one page travels with the rail to the next', async ({ page }) => {
  await page.goto('/');
  await signIn(page, 'operator');
  await expect(strip(page).getByRole('tab', { selected: true })).toHaveText('数据概览');

  // From the dashboard nothing is carried: the accounts page opens without a scope.
  await rail(page).getByRole('button', { name: '账户与连接' }).click();
  const bar = shownPanel(page).locator('[data-scope-bar]');
  await expect(bar.getByText('已连接（未选站点）')).toBeVisible();
  // The page lists the shops; the UK shop is connected to the UK account.
  await expect(shownPanel(page).getByRole('table')).toContainText('Northwind Home UK');

  // The UK account names its profile, so choosing the account makes the profile ready.
  await choose(page, '广告账户', 'Northwind Home UK Ads');
  await expect(bar.getByText('站点已就绪')).toBeVisible();
  await expect(bar.getByRole('combobox', { name: '站点配置' })).toHaveValue('UK · A1F83G8C2ARO7P');
  await expect(bar.getByText('GBP · Europe/London')).toBeVisible();

  await bar.getByRole('button', { name: '日期范围' }).click();
  await page.getByRole('tab', { name: '近 30 天' }).click();
  await expect(bar.getByRole('button', { name: '日期范围' })).toHaveText(
    /^近 30 天 \d\d-\d\d — \d\d-\d\d$/,
  );
  await choose(page, '归因窗口', '14 天');
  const dates = await bar.getByRole('button', { name: '日期范围' }).textContent();

  // Campaign management opens SP Ads in a new tab whose address carries the whole scope.
  await rail(page).getByRole('button', { name: '广告管理' }).click();
  await expect(strip(page).getByRole('tab', { selected: true })).toHaveText('SP 广告');
  await strip(page).getByRole('button', { name: '关闭 广告账户' }).click();
  await expect(strip(page).getByRole('tab', { selected: true })).toHaveText('SP 广告');

  // From that tab the accounts page opens again, with the scope read from the SP tab's address.
  await rail(page).getByRole('button', { name: '账户与连接' }).click();
  await expect(strip(page).getByRole('tab', { selected: true })).toHaveText('广告账户');
  const carried = shownPanel(page).locator('[data-scope-bar]');
  await expect(carried.getByRole('combobox', { name: '广告账户' })).toHaveValue(
    'Northwind Home UK Ads',
  );
  await expect(carried.getByRole('combobox', { name: '站点配置' })).toHaveValue(
    'UK · A1F83G8C2ARO7P',
  );
  await expect(carried.getByRole('button', { name: '日期范围' })).toHaveText(dates ?? '');
  await expect(carried.getByRole('combobox', { name: '归因窗口' })).toHaveValue('14 天');

  // The dashboard takes only the dates and the attribution window.
  await rail(page).getByRole('button', { name: '工作台' }).click();
  await rail(page).getByRole('button', { name: '账户与连接' }).click();
  const fromDashboard = shownPanel(page).locator('[data-scope-bar]');
  await expect(fromDashboard.getByRole('combobox', { name: '广告账户' })).toHaveValue('');
  await expect(fromDashboard.getByRole('button', { name: '日期范围' })).toHaveText(dates ?? '');
});

test('a failing accounts list shows its error in the scope bar', async ({ page }) => {
  const fault = await fetch(`${SANDBOX_ORIGIN}/__sandbox/faults`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({
      path: '/ads/accounts',
      method: 'GET',
      count: 50,
      status: 503,
      body: { message: 'down' },
    }),
  });
  expect(fault.status).toBe(201);
  await page.goto('/');
  await signIn(page, 'operator');
  await rail(page).getByRole('button', { name: '账户与连接' }).click();
  const bar = shownPanel(page).locator('[data-scope-bar]');
  // The list is retried three times first, as every query is.
  await expect(bar.getByRole('alert')).toHaveText('API 503 /ads/accounts: {"message":"down"}', {
    timeout: 20_000,
  });
  await expect(bar.getByRole('combobox', { name: '广告账户' })).toBeDisabled();
  await expect(bar.getByText('未连接账户')).toBeVisible();
});
