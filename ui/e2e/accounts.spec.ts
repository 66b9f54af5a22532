import { expect, test, type Page } from '@playwright/test';
import { resetSandbox, signIn } from './sandbox';

test.beforeEach(async () => {
  await resetSandbox();
});

const rail = (page: Page) => page.getByRole('navigation', { name: 'Tavrin Ads' });
const shownPanel = (page: Page) => page.locator('[data-tab-panel]:visible');

test('an operator reads the accounts in Chinese and disconnects the one the tab works on', async ({
  page,
}) => {
  await page.goto('/');
  await signIn(page, 'operator');
  await rail(page).getByRole('button', { name: '账户与连接' }).click();
  const panel = shownPanel(page);
  const table = panel.getByRole('table');
  const row = table.getByRole('row', { name: /Northwind Home UK Ads/ });
  await expect(row).toContainText('已授权');
  await expect(table).toContainText('广告授权');

  const bar = panel.locator('[data-scope-bar]');
  await bar.getByRole('combobox', { name: '广告账户' }).click();
  await page.getByRole('option', { name: 'Northwind Home UK Ads', exact: true }).click();
  await expect(bar.getByText('站点已就绪')).toBeVisible();

  await row.getByRole('button', { name: '断开连接' }).click();
  const dialog = page.getByRole('dialog', { name: '断开 Northwind Home UK Ads 的广告连接？' });
  await expect(dialog).toContainText('历史报表会保留');
  await dialog.getByRole('button', { name: '确认断开' }).click();
  await expect(dialog).toBeHidden();

  // The service keeps the account, no longer active: it needs authorizing again, and the tab
  // no longer works on it.
  await expect(row).toContainText('需要重新授权');
  await expect(row.getByRole('button', { name: '断开连接' })).toHaveCount(0);
  await expect(bar.getByRole('combobox', { name: '广告账户' })).toHaveValue('');
});
