import { expect, test, type Page } from '@playwright/test';
import {
  advanceClock,
  callApiAs,
  clearPlatformOutcomes,
  openSpWorkbench,
  resetSandbox,
  scriptPlatformOutcome,
  shownPanel,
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

interface DemoProduct {
  sku: string;
  asin: string;
  selectable: boolean;
}

/** Products the demo shop sells, as the wizard's catalogue lists them. */
async function demoProducts(): Promise<DemoProduct[]> {
  const page = await callApiAs<{ items: DemoProduct[] }>(
    'operator',
    'GET',
    `/ads/creation-jobs/products?accountId=${ACCOUNT}&page=1`,
  );
  const products = page.items.filter((item) => item.selectable);
  if (products.length < 2) throw new Error('the demo shop has too few selectable products');
  return products;
}

/** A SKU the demo shop sells. */
async function demoSku(): Promise<string> {
  return (await demoProducts())[0].sku;
}

type CampaignType = 'sponsoredProducts' | 'sponsoredBrands' | 'sponsoredDisplay';

/** From the SP workbench, opens the wizard and fills the first step: a name and an ad type. */
async function startWizard(page: Page, name: string, type: CampaignType = 'sponsoredProducts') {
  const panel = shownPanel(page);
  await panel.getByRole('button', { name: '创建广告活动' }).click();
  await expect(panel.getByRole('heading', { name: '创建广告活动' })).toBeVisible();
  await panel.getByRole('textbox', { name: '广告活动名称' }).fill(name);
  await panel.getByRole('combobox', { name: '广告类型' }).selectOption(type);
  await panel.getByRole('button', { name: '下一步' }).click();
}

/** From the SP workbench, composes an SP campaign with pasted keywords up to the review step. */
async function composeKeywordCampaign(page: Page, name: string, keywords: string): Promise<void> {
  const sku = await demoSku();
  const panel = shownPanel(page);
  const next = panel.getByRole('button', { name: '下一步' });
  await startWizard(page, name);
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

/** Lets the confirmed steps run on the sandbox clock until the job is confirmed. */
async function runUntilConfirmed(page: Page): Promise<void> {
  // Each step takes its time on the sandbox clock; move the clock on rather than wait.
  await advanceClock(60_000);
  await expect(shownPanel(page).getByText('已确认', { exact: true }).first()).toBeVisible({
    timeout: 20_000,
  });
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
  await openSpWorkbench(page);
  await composeKeywordCampaign(page, name, 'garden hose\tEXACT\t0.75\nhose reel\tPHRASE\t0.6');
  const targets = shownPanel(page).getByRole('list', { name: '投放目标' });
  await expect(targets).toContainText('garden hose · EXACT · 0.75 USD');
  await expect(targets).toContainText('hose reel · PHRASE · 0.6 USD');

  await previewAndConfirm(page);
  await runUntilConfirmed(page);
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
  await openSpWorkbench(page);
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
  await openSpWorkbench(page);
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
  await openSpWorkbench(page);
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
  await openSpWorkbench(page);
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

test('an SB campaign with a video creative and keywords is created and listed', async ({
  page,
}) => {
  const name = 'Wizard brand video';
  const [product] = await demoProducts();
  await openSpWorkbench(page);
  await startWizard(page, name, 'sponsoredBrands');
  const panel = shownPanel(page);
  const next = panel.getByRole('button', { name: '下一步' });
  await next.click();
  await panel.getByRole('textbox', { name: '广告组名称' }).fill(`${name} group`);
  await panel.getByRole('combobox', { name: '创意格式' }).selectOption('video');
  await panel.getByRole('combobox', { name: '已授权品牌' }).selectOption({ index: 1 });
  await panel.getByRole('textbox', { name: '视频素材' }).fill('amzn1.assetlibrary.video.1');
  await panel.getByRole('textbox', { name: '推广 ASIN' }).fill(product.asin);
  await panel.getByRole('textbox', { name: '关键词（每行一个）' }).fill('brand hose');
  await expect(next).toBeEnabled();
  await next.click();

  await previewAndConfirm(page);
  await runUntilConfirmed(page);
  await expect(receipt(page, 'creative')).toContainText('已确认');
  await panel.getByRole('button', { name: '后台等待' }).click();
  await expect(panel.getByRole('heading', { name: '品牌推广' })).toBeVisible();
  await expect(panel.getByRole('link', { name })).toBeVisible();
});

test('an SD campaign targeting an ASIN is created and listed', async ({ page }) => {
  const name = 'Wizard display';
  const [advertised, targeted] = await demoProducts();
  await openSpWorkbench(page);
  await startWizard(page, name, 'sponsoredDisplay');
  const panel = shownPanel(page);
  const next = panel.getByRole('button', { name: '下一步' });
  await next.click();
  await panel.getByRole('textbox', { name: '广告组名称' }).fill(`${name} group`);
  await panel.getByRole('button', { name: '手动输入 SKU（须属于本店铺）' }).click();
  await panel.getByRole('textbox', { name: '推广的卖家 SKU（每行一个）' }).fill(advertised.sku);
  await panel.getByRole('textbox', { name: '投放 ASIN（每行一个）' }).fill(targeted.asin);
  await expect(next).toBeEnabled();
  await next.click();

  await previewAndConfirm(page);
  await runUntilConfirmed(page);
  await expect(receipt(page, 'productTargets')).toContainText('已确认');
  await panel.getByRole('button', { name: '后台等待' }).click();
  await expect(panel.getByRole('heading', { name: '展示型推广' })).toBeVisible();
  await expect(panel.getByRole('link', { name })).toBeVisible();
});

test('a failed keyword step is retried alone and completes the job', async ({ page }) => {
  const name = 'Wizard retry';
  await scriptPlatformOutcome({
    family: 'keywords',
    outcome: 'failed',
    status: 502,
    message: 'Keyword service busy',
  });
  await openSpWorkbench(page);
  await composeKeywordCampaign(page, name, 'retry hose');
  await previewAndConfirm(page);
  await advanceClock(60_000);
  const panel = shownPanel(page);
  await expect(receipt(page, 'keywords')).toContainText('未完成', { timeout: 20_000 });
  await expect(panel.getByText('Keyword service busy')).toBeVisible();

  await panel.getByRole('button', { name: '仅重试未完成的步骤' }).click();
  await runUntilConfirmed(page);
  await expect(receipt(page, 'keywords')).toContainText('已确认');
  // The steps that had succeeded were not run again.
  const campaigns = await callApiAs<Array<{ campaignName: string }>>(
    'operator',
    'GET',
    `/ads/campaigns?accountId=${ACCOUNT}&campaignType=sponsoredProducts`,
  );
  expect(campaigns.filter((campaign) => campaign.campaignName === name)).toHaveLength(1);
  const keywords = await callApiAs<Array<{ keywordText: string }>>(
    'operator',
    'GET',
    `/ads/keywords?accountId=${ACCOUNT}`,
  );
  expect(keywords.filter((row) => row.keywordText === 'retry hose')).toHaveLength(1);
});
