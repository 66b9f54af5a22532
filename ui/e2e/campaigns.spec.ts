import { expect, test, type Page } from '@playwright/test';
import { clearFaults, resetSandbox, signIn } from './sandbox';

test.beforeEach(async () => {
  await resetSandbox();
});

test.afterEach(async () => {
  await clearFaults();
});

const shownPanel = (page: Page) => page.locator('[data-tab-panel]:visible');

/** Signs in and opens the SP workbench of the demo's US account, Northwind Home. */
async function openSpWorkbench(page: Page): Promise<void> {
  await page.goto('/');
  await signIn(page, 'operator');
  await page
    .getByRole('navigation', { name: 'Tavrin Ads' })
    .getByRole('button', { name: '广告管理' })
    .click();
  const panel = shownPanel(page);
  await expect(panel.getByRole('heading', { name: '商品推广' })).toBeVisible();
  await panel.getByRole('combobox', { name: '广告账户' }).click();
  await page.getByRole('option', { name: 'Northwind Home', exact: true }).click();
}

test('the SP campaign list of the demo account shows campaigns with figures', async ({ page }) => {
  await openSpWorkbench(page);
  const table = shownPanel(page).getByRole('table');
  const rows = table.getByRole('row').filter({ has: page.getByRole('link', { name: /^SP - / }) });
  await expect(rows.first()).toBeVisible();
  expect(await rows.count()).toBeGreaterThan(3);
  // Figures in dollars with cents and ACoS as a percentage, somewhere among the campaigns.
  await expect(table.getByRole('cell', { name: /^\$[\d,]+\.\d\d$/ }).first()).toBeVisible();
  await expect(table.getByText(/^\d+\.\d%$/).first()).toBeVisible();
  await expect(table.getByRole('cell', { name: /^[\d.]+ USD$/ }).first()).toBeVisible();
});

test('pausing a campaign in its row and resuming it again', async ({ page }) => {
  await openSpWorkbench(page);
  const panel = shownPanel(page);
  await panel.getByRole('combobox', { name: '状态' }).click();
  await page.getByRole('option', { name: '已启用', exact: true }).click();
  const row = panel
    .getByRole('row')
    .filter({ has: page.getByRole('button', { name: '暂停' }) })
    .first();
  const name = (await row.getByRole('link').textContent()) ?? '';
  expect(name).toMatch(/^SP - /);

  await row.getByRole('button', { name: '暂停' }).click();
  await expect(page.getByText(`已暂停 ${name}`)).toBeVisible();

  // The enabled list no longer holds it; the paused list does, with a resume button.
  await expect(panel.getByRole('link', { name, exact: true })).toHaveCount(0);
  await panel.getByRole('combobox', { name: '状态' }).click();
  await page.getByRole('option', { name: '已暂停', exact: true }).click();
  const paused = panel
    .getByRole('row')
    .filter({ has: page.getByRole('link', { name, exact: true }) });
  await paused.getByRole('button', { name: '恢复' }).click();
  await expect(page.getByText(`已恢复 ${name}`)).toBeVisible();
  await expect(paused).toHaveCount(0);
});
