import { expect, test, type Page } from '@playwright/test';
import {
  callApiAs,
  clearPlatformOutcomes,
  resetSandbox,
  scriptPlatformOutcome,
  showSpWorkbench,
  shownPanel,
  signIn,
} from './sandbox';

test.beforeEach(async () => {
  // Each journey signs in, creates and settles: more steps than the default budget allows on a
  // busy machine.
  test.slow();
  await resetSandbox();
});

test.afterEach(async () => {
  await clearPlatformOutcomes();
});

interface Row {
  id: string;
  keywordText?: string;
  targetValue?: string;
  amazonTargetId?: string;
  state?: string;
  name?: string;
}

const keywordsNamed = async (text: string) =>
  (await callApiAs<Row[]>('operator', 'GET', '/ads/keywords?accountId=acct-0001')).filter(
    (row) => row.keywordText === text,
  );

/** Opens a view of the SP workbench of the demo's US account, Northwind Home Ads. */
async function showSpView(page: Page, view: string): Promise<void> {
  await showSpWorkbench(page);
  await shownPanel(page).getByRole('tab', { name: view, exact: true }).click();
}

/** Signs in and opens a view of the SP workbench. */
async function openSp(page: Page, view: string): Promise<void> {
  await page.goto('/');
  await signIn(page, 'operator');
  await showSpView(page, view);
}

/** Fills the parent select with its first option. */
async function pickParent(page: Page, label: string): Promise<void> {
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('combobox', { name: label }).click();
  await page.getByRole('option').first().click();
}

async function submitKeyword(page: Page, text: string): Promise<void> {
  const panel = shownPanel(page);
  await panel.getByRole('button', { name: '新建' }).click();
  const dialog = page.getByRole('dialog');
  await pickParent(page, '所属广告组');
  await dialog.getByRole('textbox', { name: '关键词' }).fill(text);
  await dialog.getByRole('combobox', { name: '匹配类型' }).click();
  await page.getByRole('option', { name: 'exact', exact: true }).click();
  await dialog.getByRole('button', { name: '创建' }).click();
}

test('a keyword whose answer was lost after it was made is settled by Check result after a reload', async ({
  page,
}) => {
  await openSp(page, '投放');
  const panel = shownPanel(page);
  await expect(panel.getByRole('button', { name: '新建' })).toBeVisible();
  await scriptPlatformOutcome({ family: 'keywords', outcome: 'unknownApplied' });
  await submitKeyword(page, 'lost answer towel');
  await expect(panel.getByText('未确认的创建请求')).toBeVisible();

  await page.reload();
  await showSpView(page, '投放');
  const region = shownPanel(page).getByText('未确认的创建请求');
  await expect(region).toBeVisible();
  await expect(shownPanel(page).getByText(/^lost answer towel · [0-9a-f-]{36}$/)).toBeVisible();
  await expect(shownPanel(page).getByRole('button', { name: '新建' })).toHaveCount(0);

  await shownPanel(page).getByRole('button', { name: '查询结果' }).click();
  await expect(region).toHaveCount(0);
  await expect(shownPanel(page).getByRole('button', { name: '新建' })).toBeVisible();
  expect(await keywordsNamed('lost answer towel')).toHaveLength(1);
});

test('a keyword the service never made is created again only after the check', async ({ page }) => {
  await openSp(page, '投放');
  const panel = shownPanel(page);
  await expect(panel.getByRole('button', { name: '新建' })).toBeVisible();
  await scriptPlatformOutcome({ family: 'keywords', outcome: 'unknownNotApplied' });
  await submitKeyword(page, 'never made towel');
  await expect(panel.getByText('未确认的创建请求')).toBeVisible();
  expect(await keywordsNamed('never made towel')).toHaveLength(0);

  await panel.getByRole('button', { name: '查询结果' }).click();
  await expect(panel.getByText(/nothing was created/)).toBeVisible();
  await expect(panel.getByText('未确认的创建请求')).toHaveCount(0);

  await submitKeyword(page, 'never made towel');
  await expect.poll(async () => (await keywordsNamed('never made towel')).length).toBe(1);
});

test('a product target is recovered by its Amazon id', async ({ page }) => {
  await openSp(page, '投放');
  const panel = shownPanel(page);
  await panel.getByRole('tab', { name: '商品投放' }).click();
  await expect(panel.getByRole('button', { name: '新建' })).toBeVisible();
  await scriptPlatformOutcome({ family: 'product-targets', outcome: 'unknownApplied' });
  await panel.getByRole('button', { name: '新建' }).click();
  const dialog = page.getByRole('dialog');
  await pickParent(page, '所属广告组');
  await dialog.getByRole('combobox', { name: '类型' }).click();
  await page.getByRole('option', { name: 'ASIN', exact: true }).click();
  await dialog.getByRole('textbox', { name: '值（ASIN / 类目 ID）' }).fill('B0RECOVER1');
  await dialog.getByRole('button', { name: '创建' }).click();
  await expect(panel.getByText('未确认的创建请求')).toBeVisible();

  const made = (
    await callApiAs<Row[]>('operator', 'GET', '/ads/product-targets?accountId=acct-0001')
  ).find((row) => row.targetValue === 'B0RECOVER1');
  expect(made?.amazonTargetId).toMatch(/^\d{15}$/);
  await panel.getByRole('textbox', { name: '亚马逊实体 ID' }).fill(made?.amazonTargetId ?? '');
  await panel.getByRole('button', { name: '核对并恢复' }).click();
  await expect(panel.getByText('未确认的创建请求')).toHaveCount(0);
  await expect(panel.getByRole('button', { name: '新建' })).toBeVisible();
});

test('keywords and ad groups are paused and archived from their rows', async ({ page }) => {
  await openSp(page, '投放');
  const panel = shownPanel(page);
  const firstRow = panel
    .getByRole('row')
    .filter({ has: page.getByRole('button', { name: '归档' }) });
  await expect(firstRow.first()).toBeVisible();
  const keyword = (await firstRow.first().getByRole('cell').nth(1).textContent()) ?? '';

  await firstRow
    .first()
    .getByRole('button', { name: /^(暂停|启用)$/ })
    .click();
  await page.getByRole('dialog').getByRole('button', { name: '确认' }).click();
  await expect(page.getByRole('dialog')).toHaveCount(0);

  await firstRow.first().getByRole('button', { name: '归档' }).click();
  const dialog = page.getByRole('dialog', { name: '确认归档' });
  await expect(dialog.getByText('归档后无法再次启用。确定归档此对象？')).toBeVisible();
  await dialog.getByRole('button', { name: '确认' }).click();
  await expect(dialog).toHaveCount(0);
  const archived = (await keywordsNamed(keyword.trim())).filter((row) => row.state === 'archived');
  expect(archived.length).toBeGreaterThan(0);

  await panel.getByRole('tab', { name: '广告组', exact: true }).click();
  const groups = shownPanel(page)
    .getByRole('row')
    .filter({ has: page.getByRole('button', { name: '归档' }) });
  await groups
    .first()
    .getByRole('button', { name: /^(暂停|启用)$/ })
    .click();
  await page.getByRole('dialog').getByRole('button', { name: '确认' }).click();
  await expect(page.getByRole('dialog')).toHaveCount(0);
  await groups.first().getByRole('button', { name: '归档' }).click();
  await page.getByRole('dialog').getByRole('button', { name: '确认' }).click();
  await expect(page.getByRole('dialog')).toHaveCount(0);
});

test('a parent archived while the form was open stops the creation', async ({ page }) => {
  await openSp(page, '投放');
  const panel = shownPanel(page);
  await panel.getByRole('button', { name: '新建' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('combobox', { name: '所属广告组' }).click();
  const option = page.getByRole('option').first();
  const label = (await option.textContent()) ?? '';
  await option.click();
  await dialog.getByRole('textbox', { name: '关键词' }).fill('stale parent towel');
  await dialog.getByRole('combobox', { name: '匹配类型' }).click();
  await page.getByRole('option', { name: 'exact', exact: true }).click();

  const suffix = label.split(' · ').pop() ?? '';
  const groups = await callApiAs<Row[]>('operator', 'GET', '/ads/ad-groups?accountId=acct-0001');
  const group = groups.find((row) => row.id.endsWith(suffix));
  expect(group).toBeTruthy();
  await callApiAs('operator', 'DELETE', `/ads/ad-groups/${group?.id ?? ''}`);

  await dialog.getByRole('button', { name: '创建' }).click();
  await expect(
    page.getByText('上级对象已不可用或店铺已切换，请刷新后重新选择。', { exact: false }),
  ).toBeVisible();
  expect(await keywordsNamed('stale parent towel')).toHaveLength(0);
});
