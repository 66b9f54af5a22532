import { expect, test, type Page } from '@playwright/test';
import { callApiAs, resetSandbox, shownPanel, signIn } from './sandbox';

test.beforeEach(async () => {
  test.slow();
  await resetSandbox();
});

interface Config {
  expectedVersion: string;
  placements: { placement: string; percentage: number }[];
}

const topOf = (config: Config) =>
  config.placements.find((entry) => entry.placement === 'PLACEMENT_TOP')?.percentage;

/** An enabled SP campaign of the demo's US account whose top-of-search adjustment is not 50 %. */
async function campaignToAdjust(): Promise<{ id: string; name: string }> {
  const campaigns = await callApiAs<{ id: string; campaignName: string; status: string }[]>(
    'operator',
    'GET',
    '/ads/campaigns?campaignType=sp&accountId=acct-0001',
  );
  for (const campaign of campaigns.filter((entry) => entry.status === 'enabled')) {
    const config = await callApiAs<Config>(
      'operator',
      'GET',
      `/ads/campaigns/${campaign.id}/placements`,
    );
    if (topOf(config) !== 50) return { id: campaign.id, name: campaign.campaignName };
  }
  throw new Error('no SP campaign to adjust');
}

/** Signs in, opens the placements page under the US account and picks the campaign. */
async function openPlacements(page: Page, campaign: string): Promise<void> {
  await page.goto('/');
  await signIn(page, 'operator');
  await page
    .getByRole('navigation', { name: 'Tavrin Ads' })
    .getByRole('button', { name: '优化' })
    .click();
  await page
    .getByRole('complementary', { name: '优化' })
    .getByRole('button', { name: '广告位' })
    .click();
  const panel = shownPanel(page);
  await expect(panel.getByRole('heading', { name: '广告位' })).toBeVisible();
  await panel.getByRole('combobox', { name: '广告账户' }).click();
  await page.getByRole('option', { name: 'Northwind Home Ads', exact: true }).click();
  await shownPanel(page).getByRole('combobox', { name: 'SP 广告活动' }).click();
  await page.getByRole('option', { name: campaign, exact: true }).click();
  await expect(
    shownPanel(page).getByRole('button', { name: '预览调整 搜索结果顶部' }),
  ).toBeEnabled();
}

/** Sets the top-of-search adjustment in the dialog and confirms it. */
async function adjustTop(page: Page, percentage: string): Promise<void> {
  await shownPanel(page).getByRole('button', { name: '预览调整 搜索结果顶部' }).click();
  const dialog = page.getByRole('dialog', { name: '预览调整' });
  await dialog.getByRole('textbox', { name: '调整百分比' }).fill(percentage);
  await dialog.getByRole('checkbox', { name: '我已核对账户、广告活动和新的调整' }).check();
  await dialog.getByRole('button', { name: '确认更新' }).click();
}

test('top of search adjusted to 50 % shows in the history and the operation log', async ({
  page,
}) => {
  const campaign = await campaignToAdjust();
  await openPlacements(page, campaign.name);
  await adjustTop(page, '50');

  const panel = shownPanel(page);
  await expect(panel.getByRole('status')).toHaveText('亚马逊已确认广告位更新');
  await expect(page.getByRole('dialog')).toHaveCount(0);
  const top = panel.getByRole('row').filter({ hasText: '搜索结果顶部' });
  await expect(top.getByRole('cell').nth(1)).toHaveText('50%');

  await panel.getByText('调整历史', { exact: true }).click();
  const history = panel.getByRole('table', { name: '调整历史' });
  await expect(history.getByRole('row')).toHaveCount(2);
  await expect(history.getByRole('row').nth(1)).toContainText('搜索结果顶部: 50%');

  await page
    .getByRole('navigation', { name: 'Tavrin Ads' })
    .getByRole('button', { name: '数据与复盘' })
    .click();
  await page
    .getByRole('complementary', { name: '数据与复盘' })
    .getByRole('button', { name: '操作日志' })
    .click();
  await expect(
    shownPanel(page).getByText(
      /placementBidding: .*→ \[\{"percentage":50,"placement":"PLACEMENT_TOP"\}/,
    ),
  ).toBeVisible();
});

test('an adjustment made on a stale version is refused with a clear message', async ({ page }) => {
  const campaign = await campaignToAdjust();
  await openPlacements(page, campaign.name);

  // Someone else changes the campaign's placements after the page read them.
  const read = await callApiAs<Config>(
    'operator',
    'GET',
    `/ads/campaigns/${campaign.id}/placements`,
  );
  await callApiAs('operator', 'POST', `/ads/campaigns/${campaign.id}/placements`, {
    expectedVersion: read.expectedVersion,
    confirmed: true,
    changes: [{ placement: 'PLACEMENT_PRODUCT_PAGE', percentage: 250 }],
  });

  await adjustTop(page, '50');
  const dialog = page.getByRole('dialog', { name: '预览调整' });
  await expect(dialog.getByRole('alert')).toContainText('结果未确认');
  await expect(dialog.getByRole('alert')).toContainText('changed since they were read');
  await expect(shownPanel(page).getByRole('status')).toContainText('changed since they were read');
  await expect(
    dialog.getByRole('checkbox', { name: '我已核对账户、广告活动和新的调整' }),
  ).not.toBeChecked();

  // Refreshing shows the other change, and nothing of the refused one.
  await dialog.getByRole('button', { name: '取消并刷新' }).click();
  const rows = shownPanel(page).getByRole('row');
  await expect(rows.filter({ hasText: '商品详情页' }).getByRole('cell').nth(1)).toHaveText('250%');
  await expect(rows.filter({ hasText: '搜索结果顶部' }).getByRole('cell').nth(1)).not.toHaveText(
    '50%',
  );
});
