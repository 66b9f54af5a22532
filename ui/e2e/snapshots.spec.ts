import { expect, test, type Locator, type Page } from '@playwright/test';
import {
  callApiAs,
  openFromRail,
  resetSandbox,
  scriptPlatformOutcome,
  shownPanel,
  signIn,
} from './sandbox';

test.beforeEach(async () => {
  test.slow();
  await resetSandbox();
});

interface Campaign {
  id: string;
  campaignName: string;
  campaignType: string;
  state: string;
  budgetAmount: number;
}

interface PlacementConfig {
  expectedVersion: string;
  placements: { placement: string; percentage: number }[];
}

const ACCOUNT = 'acct-0001';

/** The first enabled SP campaign of the demo's US account. */
async function spCampaign(): Promise<Campaign> {
  const campaigns = await callApiAs<Campaign[]>(
    'operator',
    'GET',
    `/ads/campaigns?accountId=${ACCOUNT}`,
  );
  const found = campaigns.find(
    (campaign) => campaign.campaignType === 'sponsoredProducts' && campaign.state === 'enabled',
  );
  if (!found) throw new Error('no enabled SP campaign');
  return found;
}

const readCampaign = (id: string) => callApiAs<Campaign>('operator', 'GET', `/ads/campaigns/${id}`);
const readPlacements = (id: string) =>
  callApiAs<PlacementConfig>('operator', 'GET', `/ads/campaigns/${id}/placements`);

/** Someone changes the budget behind the page's back. */
async function raiseBudget(campaign: Campaign): Promise<void> {
  const current = await readCampaign(campaign.id);
  await callApiAs('operator', 'PATCH', `/ads/campaigns/${campaign.id}`, {
    budgetAmount: current.budgetAmount + 5,
  });
}

async function raiseTopPlacement(campaign: Campaign): Promise<PlacementConfig> {
  const config = await readPlacements(campaign.id);
  const top = config.placements.find((entry) => entry.placement === 'PLACEMENT_TOP');
  return callApiAs<PlacementConfig>(
    'operator',
    'POST',
    `/ads/campaigns/${campaign.id}/placements`,
    {
      expectedVersion: config.expectedVersion,
      confirmed: true,
      changes: [{ placement: 'PLACEMENT_TOP', percentage: (top?.percentage ?? 0) + 15 }],
    },
  );
}

async function openSnapshots(page: Page): Promise<Locator> {
  await page.goto('/');
  await signIn(page, 'operator');
  await openFromRail(page, '数据与复盘', '配置快照');
  const panel = shownPanel(page);
  await expect(panel.getByRole('heading', { name: '配置快照' })).toBeVisible();
  await panel.getByRole('combobox', { name: '广告账户' }).click();
  await page.getByRole('option', { name: 'Northwind Home Ads', exact: true }).click();
  return panel;
}

/** Opens the comparison of the snapshot, restores only the budget and answers the dialog. */
async function restoreBudget(page: Page, panel: Locator, snapshotName: string): Promise<Locator> {
  const row = panel.getByRole('row').filter({ hasText: snapshotName });
  await row.getByRole('button', { name: '对比并恢复' }).click();
  const dialog = page.getByRole('dialog', { name: /对比并恢复 · / });
  await expect(dialog.getByRole('table', { name: '恢复差异' })).toBeVisible();
  await dialog.getByRole('checkbox', { name: '恢复预算', exact: true }).check();
  await dialog.getByRole('checkbox', { name: /我已核对账户、活动和 1 个字段/ }).check();
  await dialog.getByRole('button', { name: '确认恢复' }).click();
  return dialog;
}

test('a snapshot restores only the budget and leaves the changed placement as it is', async ({
  page,
}) => {
  const campaign = await spCampaign();
  const panel = await openSnapshots(page);

  await panel.getByRole('button', { name: '创建快照' }).click();
  const create = page.getByRole('dialog', { name: '创建配置快照' });
  await create.getByRole('textbox', { name: '快照名称' }).fill('春季调价前');
  await create.getByRole('combobox', { name: '广告活动' }).click();
  await page.getByRole('option', { name: campaign.campaignName, exact: true }).click();
  await create.getByRole('button', { name: '保存快照' }).click();
  await expect(panel.getByRole('status')).toHaveText('配置快照已保存');
  await expect(panel.getByRole('row').filter({ hasText: '春季调价前' })).toContainText(
    `单个活动配置 · ${campaign.campaignName}`,
  );

  await raiseBudget(campaign);
  const changedPlacements = await raiseTopPlacement(campaign);

  const dialog = await restoreBudget(page, panel, '春季调价前');
  await expect(
    dialog.getByRole('table', { name: '恢复差异' }).getByRole('row', { name: /广告位调整/ }),
  ).toContainText('可恢复');
  await expect(dialog.getByRole('listitem')).toHaveText(['预算平台已确认']);
  await expect(dialog.getByRole('checkbox', { name: '恢复广告位调整' })).toBeDisabled();

  expect((await readCampaign(campaign.id)).budgetAmount).toBe(campaign.budgetAmount);
  expect((await readPlacements(campaign.id)).placements).toEqual(changedPlacements.placements);

  await dialog.getByRole('button', { name: '关闭' }).click();
  await panel.getByText('恢复历史', { exact: true }).click();
  const history = panel.getByRole('table', { name: '快照恢复历史' });
  await expect(history.getByRole('row')).toHaveCount(2);
  await expect(history.getByRole('row').nth(1)).toContainText('已确认');
  await expect(history.getByRole('row').nth(1)).toContainText(campaign.campaignName);
});

test('a restore whose outcome is unknown is reconciled as matching the snapshot', async ({
  page,
}) => {
  const campaign = await spCampaign();
  await callApiAs('operator', 'POST', '/ads/snapshots', {
    snapshotName: '大促前',
    campaignId: campaign.id,
    accountId: ACCOUNT,
    notes: '',
  });
  await raiseBudget(campaign);
  // Amazon applies the change but its answer is lost.
  await scriptPlatformOutcome({ family: 'campaigns', outcome: 'unknownApplied' });

  const panel = await openSnapshots(page);
  const dialog = await restoreBudget(page, panel, '大促前');
  await expect(dialog.getByRole('listitem')).toHaveText(['预算结果需要核对；请查看恢复历史']);
  await dialog.getByRole('button', { name: '关闭' }).click();

  await panel.getByText('恢复历史', { exact: true }).click();
  const entry = panel.getByRole('table', { name: '快照恢复历史' }).getByRole('row').nth(1);
  await expect(entry).toContainText('结果未知');
  await entry.getByRole('button', { name: '只读平台核对' }).click();
  await expect(panel.getByRole('status')).toHaveText('平台当前值与恢复目标一致，已记录核对结果。');
  await expect(entry).toContainText('已核对：当前值一致');
  await expect(entry.getByRole('button', { name: '只读平台核对' })).toHaveCount(0);
});
