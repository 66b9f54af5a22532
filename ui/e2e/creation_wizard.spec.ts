import { expect, test, type Page } from '@playwright/test';
import {
  advanceClock,
  callApiAs,
  clearPlatformOutcomes,
  resetSandbox,
  scriptPlatformOutcome,
  signIn,
} from './sandbox';

test.beforeEach(async () => {
  // Each journey signs in, composes and runs a job: more than the default budget on a busy machine.
  test.slow();
  await resetSandbox();
});

test.afterEach(async () => {
  await clearPlatformOutcomes();
});

const ACCOUNT = 'acct-0001';
const shownPanel = (page: Page) => page.locator('[data-tab-panel]:visible');

/** A SKU the demo shop sells. */
async function demoSku(): Promise<string> {
  const page = await callApiAs<{ items: Array<{ sku: string; selectable: boolean }> }>(
    'operator',
    'GET',
    `/ads/creation-jobs/products?accountId=${ACCOUNT}&page=1`,
  );
  const product = page.items.find((item) => item.selectable);
  if (!product) throw new Error('the demo shop has no selectable product');
  return product.sku;
}

/** Signs in and opens the SP workbench of the demo's US account. */
async function openSp(page: Page): Promise<void> {
  await page.goto('/');
  await signIn(page, 'operator');
  await page
    .getByRole('navigation', { name: 'Tavrin Ads' })
    .getByRole('button', { name: '广告管理' })
    .click();
  const panel = shownPanel(page);
  await expect(panel.getByRole('heading', { name: '商品推广' })).toBeVisible();
  await panel.getByRole('combobox', { name: '广告账户' }).click();
  await page.getByRole('option', { name: 'Northwind Home Ads', exact: true }).click();
}

/** From the SP workbench, composes an SP campaign with pasted keywords up to the review step. */
async function composeKeywordCampaign(page: Page, name: string, keywords: string): Promise<void> {
  const sku = await demoSku();
  const panel = shownPanel(page);
  await panel.getByRole('button', { name: '创建广告活动' }).click();
  await expect(panel.getByRole('heading', { name: '创建广告活动' })).toBeVisible();
  const next = panel.getByRole('button', { name: '下一步' });

  await panel.getByRole('textbox', { name: '广告活动名称' }).fill(name);
  await next.click();
  await panel.getByRole('combobox', { name: '定向方式' }).selectOption('keywords');
  await next.click();
  await panel.getByRole('textbox', { name: '广告组名称' }).fill(`${name} group`);
  await panel.getByRole('button', { name: '手动输入 SKU（须属于本店铺）' }).click();
  await panel.getByRole('textbox', { name: '推广的卖家 SKU（每行一个）' }).fill(sku);
  await panel.getByRole('textbox', { name: '关键词（每行一个）' }).fill(keywords);
  await expect(next).toBeEnabled();
  await next.click();
}

/** Generates the preview, ticks the approval and confirms. */
async function previewAndConfirm(page: Page): Promise<void> {
  const panel = shownPanel(page);
  await panel.getByRole('button', { name: '生成预览' }).click();
  await expect(panel.getByText('待确认', { exact: true })).toBeVisible();
  await panel.getByRole('checkbox', { name: /^我已核对账户/ }).check();
  await panel.getByRole('button', { name: '确认并提交到平台' }).click();
}

const receipt = (page: Page, step: string) =>
  shownPanel(page)
    .getByRole('table', { name: '创建步骤回执' })
    .getByRole('row')
    .filter({ has: page.getByRole('cell', { name: step, exact: true }) });

test('an SP campaign with pasted keywords is previewed, confirmed, run and listed', async ({
  page,
}) => {
  const name = 'Wizard hoses';
  await openSp(page);
  await composeKeywordCampaign(page, name, 'garden hose\tEXACT\t0.75\nhose reel\tPHRASE\t0.6');
  const targets = shownPanel(page).getByRole('list', { name: '投放目标' });
  await expect(targets).toContainText('garden hose · EXACT · 0.75 USD');
  await expect(targets).toContainText('hose reel · PHRASE · 0.6 USD');

  await previewAndConfirm(page);
  // Each step takes its time on the sandbox clock; move the clock on rather than wait.
  await advanceClock(60_000);
  await expect(shownPanel(page).getByText('已确认', { exact: true }).first()).toBeVisible({
    timeout: 20_000,
  });
  await expect(receipt(page, 'keywords')).toContainText('已确认');

  await shownPanel(page).getByRole('button', { name: '后台等待' }).click();
  await expect(shownPanel(page).getByRole('heading', { name: '商品推广' })).toBeVisible();
  await expect(shownPanel(page).getByRole('link', { name })).toBeVisible();
});

test('a keyword step applied without an answer is reconciled with its platform id, once', async ({
  page,
}) => {
  const name = 'Wizard reels';
  await scriptPlatformOutcome({ family: 'keywords', outcome: 'unknownApplied' });
  await openSp(page);
  await composeKeywordCampaign(page, name, 'reel cart\tBROAD\t0.5');
  await previewAndConfirm(page);
  await advanceClock(60_000);
  const panel = shownPanel(page);
  await expect(panel.getByText('结果未知——请核实后再重试').first()).toBeVisible({
    timeout: 20_000,
  });

  const made = (
    await callApiAs<Array<{ keywordText: string; amazonKeywordId: string }>>(
      'operator',
      'GET',
      `/ads/keywords?accountId=${ACCOUNT}`,
    )
  ).filter((row) => row.keywordText === 'reel cart');
  expect(made).toHaveLength(1);
  const verify = panel.getByRole('button', { name: '读取并核验平台回执' });
  await panel.getByRole('textbox', { name: '已创建实体的平台 ID' }).fill('12a');
  await expect(verify).toBeDisabled();
  await panel.getByRole('textbox', { name: '已创建实体的平台 ID' }).fill(made[0].amazonKeywordId);
  await verify.click();

  await advanceClock(60_000);
  await expect(receipt(page, 'keywords')).toContainText(made[0].amazonKeywordId, {
    timeout: 20_000,
  });
  await expect(panel.getByText('已确认', { exact: true }).first()).toBeVisible({
    timeout: 20_000,
  });
  const after = (
    await callApiAs<Array<{ keywordText: string }>>(
      'operator',
      'GET',
      `/ads/keywords?accountId=${ACCOUNT}`,
    )
  ).filter((row) => row.keywordText === 'reel cart');
  expect(after).toHaveLength(1);
});

test('a preview that expired is refused at confirmation', async ({ page }) => {
  await openSp(page);
  await composeKeywordCampaign(page, 'Wizard late', 'late hose');
  const panel = shownPanel(page);
  await panel.getByRole('button', { name: '生成预览' }).click();
  await expect(panel.getByText('待确认', { exact: true })).toBeVisible();
  // The service's clock passes the preview's validity; the page only learns it on confirming.
  await advanceClock(20 * 60_000);
  await panel.getByRole('checkbox', { name: /^我已核对账户/ }).check();
  await panel.getByRole('button', { name: '确认并提交到平台' }).click();
  await expect(
    panel.getByRole('alert').filter({ hasText: 'The preview has expired' }),
  ).toBeVisible();
  await expect(panel.getByText('待确认', { exact: true })).toBeVisible();
});

test('leaving with unsaved changes asks first, and staying keeps the work', async ({ page }) => {
  await openSp(page);
  const panel = shownPanel(page);
  await panel.getByRole('button', { name: '创建广告活动' }).click();
  await panel.getByRole('textbox', { name: '广告活动名称' }).fill('Unsaved idea');
  await panel.getByRole('button', { name: '关闭', exact: true }).click();

  const dialog = page.getByRole('dialog', { name: '离开广告活动创建？' });
  await expect(dialog).toBeVisible();
  await dialog.getByRole('button', { name: '继续编辑' }).click();
  await expect(dialog).toBeHidden();
  await expect(panel.getByRole('textbox', { name: '广告活动名称' })).toHaveValue('Unsaved idea');
});

test('the task dialog shows a running job again after it was closed and reopened', async ({
  page,
}) => {
  const name = 'Wizard tasks';
  await openSp(page);
  await composeKeywordCampaign(page, name, 'task hose');
  await previewAndConfirm(page);
  const panel = shownPanel(page);
  await panel.getByRole('button', { name: '后台等待' }).click();

  const tasks = panel.getByRole('button', { name: '创建任务' });
  await tasks.click();
  let dialog = page.getByRole('dialog', { name: '创建任务' });
  const row = dialog.getByRole('row').filter({ hasText: name });
  await expect(row).toBeVisible();
  await dialog.getByRole('button', { name: '关闭' }).last().click();
  await expect(dialog).toBeHidden();

  await advanceClock(60_000);
  await tasks.click();
  dialog = page.getByRole('dialog', { name: '创建任务' });
  await expect(dialog.getByRole('row').filter({ hasText: name })).toContainText('已确认', {
    timeout: 20_000,
  });
  await dialog.getByRole('row').filter({ hasText: name }).getByRole('button').click();
  await expect(panel.getByText(/^任务 ID: job-/)).toBeVisible();
});
