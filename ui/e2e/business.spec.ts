import { expect, test } from '@playwright/test';
import { openLinks, openWithDeepLinks } from './host_stand_in';
import { resetSandbox, shownPanel, signIn } from './sandbox';

// The first reads of the demo accounts build their history, which takes a while on a busy machine.
test.describe.configure({ timeout: 90_000 });
const FIRST_DATA = { timeout: 30_000 };

test.beforeEach(async () => {
  await resetSandbox();
});

// The demo's first shop, Northwind Home, sells in the US through the account Northwind Home Ads.
const SHOP = 'shop-0001';

test('a business link the program started with opens as a tab right after sign-in', async ({
  page,
}) => {
  await openWithDeepLinks(page, [
    `tavrin-ads://business?view=overview&shopId=${SHOP}&marketplace=US&from=2026-11-01&to=2026-11-07&utm=mail`,
  ]);
  await signIn(page, 'operator');

  await expect(page.getByRole('tab', { name: '经营概览', selected: true })).toBeVisible(FIRST_DATA);
  const panel = shownPanel(page);
  await expect(panel.getByText('来自经营看板 · 请核对当前范围')).toBeVisible();
  await expect(panel.getByRole('listitem')).toHaveText([
    `店铺：${SHOP}`,
    '站点：US',
    '开始：2026-11-01',
    '结束：2026-11-07',
  ]);
  await expect(panel.getByRole('heading', { name: '广告总览' })).toBeVisible(FIRST_DATA);
});

test('a reports link opened while signed in shows the SP reports of the mapped account; a bad link is dropped', async ({
  page,
}) => {
  await openWithDeepLinks(page, []);
  await signIn(page, 'operator');
  await expect(shownPanel(page).getByRole('heading', { name: '广告总览' })).toBeVisible(FIRST_DATA);

  await openLinks(page, [
    `tavrin-ads://business?view=reports&shopId=${SHOP}&from=2026-11-07&to=2026-11-01`,
    `tavrin-ads://business?view=reports&shopId=${SHOP}&marketplace=us`,
  ]);
  await expect(page.getByRole('tab', { name: '经营概览', selected: true })).toBeVisible();
  const panel = shownPanel(page);
  await expect(panel.getByRole('combobox', { name: '广告账户' })).toHaveValue(
    'Northwind Home Ads',
    FIRST_DATA,
  );
  // The link with its dates the wrong way round opened nothing.
  await expect(page.getByRole('tablist', { name: '打开的功能页' }).getByRole('tab')).toHaveCount(2);
});
