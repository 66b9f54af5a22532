import { expect, test, type Page } from '@playwright/test';
import {
  callApiAs,
  clearFaults,
  clearPlatformOutcomes,
  openSpWorkbench,
  resetSandbox,
  scriptPlatformOutcome,
  shownPanel,
} from './sandbox';

test.beforeEach(async () => {
  await resetSandbox();
});

test.afterEach(async () => {
  await clearFaults();
  await clearPlatformOutcomes();
});

/** Shows only the enabled campaigns of the open workbench. */
async function showEnabled(page: Page): Promise<void> {
  await shownPanel(page).getByRole('combobox', { name: '状态' }).click();
  await page.getByRole('option', { name: '已启用', exact: true }).click();
}

/** The rows of the shown campaign table that name a campaign. */
const campaignRows = (page: Page) =>
  shownPanel(page)
    .getByRole('row')
    .filter({ has: page.getByRole('link', { name: /^S[PBD] - / }) });

interface CampaignRecord {
  id: string;
  campaignName: string;
}

/** The service's record of a campaign, found by its name in the demo account. */
async function campaignNamed(name: string): Promise<CampaignRecord> {
  const all = await callApiAs<CampaignRecord[]>('operator', 'GET', '/ads/campaigns');
  const found = all.find((campaign) => campaign.campaignName === name);
  if (!found) throw new Error(`no campaign named ${name}`);
  return found;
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

test('a budget edited in place: a refused amount keeps the editor open', async ({ page }) => {
  await openSpWorkbench(page);
  await showEnabled(page);
  const row = campaignRows(page).first();
  const name = (await row.getByRole('link').textContent()) ?? '';
  await row.getByRole('button', { name: /^[\d.]+ USD$/ }).click();
  const editor = row.getByRole('textbox', { name: '每日预算' });

  // Amazon's minimum daily budget in the US is one dollar; the service refuses less.
  await editor.fill('0.5');
  await editor.press('Enter');
  await expect(page.getByText(/^保存失败: .*marketplace minimum of 1\.00 USD/)).toBeVisible();
  await expect(editor).toBeEditable();
  await expect(editor).toHaveValue('0.5');

  await editor.fill('25');
  await editor.press('Enter');
  const saved = campaignRows(page).filter({ has: page.getByRole('link', { name, exact: true }) });
  await expect(saved.getByRole('button', { name: '25.00 USD' })).toBeVisible();
  await expect(saved.getByRole('textbox')).toHaveCount(0);
});

test('bulk-pausing three campaigns where one changed meanwhile shows one conflict', async ({
  page,
}) => {
  await openSpWorkbench(page);
  await showEnabled(page);
  const rows = campaignRows(page);
  await expect(rows.nth(2)).toBeVisible();
  const names: string[] = [];
  for (let index = 0; index < 3; index++) {
    names.push((await rows.nth(index).getByRole('link').textContent()) ?? '');
    await rows.nth(index).getByRole('checkbox').check();
  }
  // Someone else changes the second campaign after the page loaded it.
  const stale = await campaignNamed(names[1]);
  await callApiAs('operator', 'PATCH', `/ads/campaigns/${stale.id}`, { budgetAmount: 33 });

  await page
    .getByRole('region', { name: '已选 3 项' })
    .getByRole('button', { name: '暂停' })
    .click();
  const dialog = page.getByRole('dialog', { name: '逐项结果' });
  await expect(dialog.getByRole('listitem')).toHaveCount(3);
  const conflict = dialog.getByRole('listitem').filter({ hasText: stale.id });
  await expect(conflict).toContainText('失败');
  await expect(conflict).toContainText('changed since it was loaded');
  await expect(dialog.getByRole('listitem').filter({ hasText: '平台已确认' })).toHaveCount(2);
  await dialog.getByRole('button', { name: '关闭' }).click();

  // The two others are paused; the changed one is still enabled.
  await expect(shownPanel(page).getByRole('link', { name: names[0], exact: true })).toHaveCount(0);
  await expect(shownPanel(page).getByRole('link', { name: names[1], exact: true })).toBeVisible();
});

test('an outcome Amazon leaves unknown is shown as unknown and not sent again', async ({
  page,
}) => {
  await openSpWorkbench(page);
  await showEnabled(page);
  const row = campaignRows(page).first();
  const name = (await row.getByRole('link').textContent()) ?? '';
  const { id } = await campaignNamed(name);
  await scriptPlatformOutcome({ family: 'campaigns', outcome: 'unknownNotApplied' });
  let sent = 0;
  page.on('request', (request) => {
    if (request.method() === 'POST' && request.url().includes('/ads/campaigns/bulk')) sent++;
  });

  await row.getByRole('checkbox').check();
  await page
    .getByRole('region', { name: '已选 1 项' })
    .getByRole('button', { name: '暂停' })
    .click();
  const line = page.getByRole('dialog', { name: '逐项结果' }).getByRole('listitem');
  await expect(line).toHaveCount(1);
  await expect(line).toContainText(id);
  await expect(line).toContainText('结果未知，请核对后再重试');
  await expect(line).not.toContainText('平台已确认');
  expect(sent).toBe(1);
});

test('switching from SP to SD keeps the account and the dates', async ({ page }) => {
  await openSpWorkbench(page);
  const panel = shownPanel(page);
  await panel.getByRole('tab', { name: '否定投放' }).click();
  const dates = panel.locator('[data-scope-bar]').getByRole('button', { name: '日期范围' });
  const range = (await dates.textContent()) ?? '';

  await panel.getByRole('tablist', { name: '广告类型' }).getByRole('tab', { name: 'SD' }).click();
  const sd = shownPanel(page);
  await expect(sd.getByRole('heading', { name: '展示型推广' })).toBeVisible();
  await expect(sd.getByRole('combobox', { name: '广告账户' })).toHaveValue('Northwind Home Ads');
  await expect(sd.locator('[data-scope-bar]').getByRole('button', { name: '日期范围' })).toHaveText(
    range,
  );
  await expect(
    campaignRows(page)
      .filter({ hasText: /^SD - / })
      .first(),
  ).toBeVisible();
});

test('syncing from Amazon shows its progress and brings in the campaigns made there', async ({
  page,
}) => {
  await openSpWorkbench(page);
  const panel = shownPanel(page);
  await expect(campaignRows(page).first()).toBeVisible();
  const made = panel.getByRole('link', { name: 'SP - Console Launch - Exact', exact: true });
  await expect(made).toHaveCount(0);
  const accounts = await callApiAs<{ id: string; accountName: string; profileId: string }[]>(
    'operator',
    'GET',
    '/ads/accounts',
  );
  const northwind = accounts.find((account) => account.accountName === 'Northwind Home Ads');
  expect(northwind).toBeDefined();

  // The demo user has several accounts, so the button asks which one to sync.
  await panel.getByRole('button', { name: '从亚马逊同步' }).click();
  await page
    .getByRole('menu', { name: '选择账户' })
    .getByRole('menuitem', { name: northwind?.profileId, exact: true })
    .click();
  await expect(page.getByText('正在从亚马逊 SP 广告同步...')).toBeVisible();
  await expect(page.getByText(/^同步完成（\d+ 个广告活动）$/)).toBeVisible();
  await expect(page.getByText('正在从亚马逊 SP 广告同步...')).toHaveCount(0);
  await expect(made).toBeVisible();
});
