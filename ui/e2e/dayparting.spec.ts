import { expect, test, type Page } from '@playwright/test';
import {
  advanceClockToLocalHour,
  callApiAs,
  changeRecords,
  openFromRail,
  resetSandbox,
  scriptPlatformOutcome,
  shownPanel,
  signIn,
} from './sandbox';

// The demo's Japanese account and one of its delivering campaigns.
const ACCOUNT = 'acct-0007';
const ACCOUNT_NAME = 'Cedar Trail Outdoor JP Ads';
const CAMPAIGN = 'cmp-152';
const CAMPAIGN_NAME = 'SP - Pillows - Broad';
// Tokyo keeps UTC+9 all year.
const TOKYO = 9;
const WEEKDAYS = ['周日', '周一', '周二', '周三', '周四', '周五', '周六'];

test.beforeEach(async () => {
  test.slow();
  await resetSandbox();
});

/** Signs in and opens the dayparting page under the Japanese account. */
async function openDayparting(page: Page): Promise<void> {
  await page.goto('/');
  await signIn(page, 'operator');
  await openFromRail(page, '自动化', '定时任务');
  const panel = shownPanel(page);
  await panel.getByRole('combobox', { name: '广告账户' }).click();
  await page.getByRole('option', { name: ACCOUNT_NAME, exact: true }).click();
  await expect(panel.getByRole('tablist', { name: '分时视图' })).toBeVisible();
}

async function campaignState(): Promise<string> {
  const campaign = await callApiAs<{ state: string }>(
    'operator',
    'GET',
    `/ads/campaigns/${CAMPAIGN}`,
  );
  return campaign.state;
}

test('a plan pauses a campaign from 01:00 to 06:00 Tokyo time and resumes it, each change in the operation log', async ({
  page,
}) => {
  // Sign-in tokens last an hour on the sandbox clock: sign in a quarter before 01:00 Tokyo time.
  const day = await advanceClockToLocalHour(TOKYO, 0, 45);
  await openDayparting(page);
  const panel = shownPanel(page);

  await panel.getByRole('button', { name: '新建计划' }).click();
  const editor = page.getByRole('dialog', { name: '新建分时计划' });
  await editor.getByRole('textbox', { name: '计划名称' }).fill('Night pause');
  await editor.getByRole('combobox', { name: '受控广告活动' }).click();
  await page.getByRole('option', { name: CAMPAIGN_NAME, exact: true }).click();
  const addSlot = async (start: string, end: string, action: string) => {
    await editor.getByRole('combobox', { name: '星期' }).click();
    await page.getByRole('option', { name: WEEKDAYS[day], exact: true }).click();
    await editor.getByRole('textbox', { name: '开始小时' }).fill(start);
    await editor.getByRole('textbox', { name: '结束小时' }).fill(end);
    await editor.getByRole('combobox', { name: '操作' }).click();
    await page.getByRole('option', { name: action, exact: true }).click();
    await editor.getByRole('button', { name: '添加时段' }).click();
  };
  await addSlot('1', '6', '暂停广告活动');
  await addSlot('6', '7', '恢复投放');
  await expect(editor.getByRole('table', { name: '分时时段' }).getByRole('row')).toHaveCount(3);
  await editor.getByRole('button', { name: '保存并保持停用' }).click();
  await expect(panel.getByRole('status')).toHaveText('计划已保存并保持停用。启用前请检查时段。');
  await expect(
    panel.getByRole('button', { name: `${WEEKDAYS[day]} 3 时 暂停广告活动` }),
  ).toHaveText('关');

  await panel.getByRole('button', { name: '启用计划' }).click();
  const dialog = page.getByRole('dialog', { name: '启用计划' });
  await expect(dialog).toContainText(`Night pause · ${CAMPAIGN_NAME}`);
  await expect(dialog).toContainText('Asia/Tokyo · 2 个时段');
  await dialog.getByRole('checkbox').check();
  await dialog.getByRole('button', { name: '确认' }).click();
  await expect(dialog).toBeHidden();
  await expect(panel.getByText('已启用', { exact: true })).toBeVisible();

  await advanceClockToLocalHour(TOKYO, 1, 5);
  await expect.poll(campaignState).toBe('paused');
  await advanceClockToLocalHour(TOKYO, 6, 5);
  await expect.poll(campaignState).toBe('enabled');

  const records = (await changeRecords(CAMPAIGN)).filter(
    (record) => record.source === 'automation',
  );
  expect(records.map((record) => record.after.state)).toEqual(['enabled', 'paused']);
});

test('an execution whose outcome the platform never confirmed is reconciled before editing', async ({
  page,
}) => {
  const day = await advanceClockToLocalHour(TOKYO, 0, 50);
  const plan = await callApiAs<{ id: string; updatedAt: string }>(
    'operator',
    'POST',
    '/ads/dayparting-plans',
    {
      planName: 'Night pause',
      campaignId: CAMPAIGN,
      accountId: ACCOUNT,
      slots: [{ day, start: 1, end: 6, action: 'pause' }],
    },
  );
  await callApiAs('operator', 'POST', `/ads/dayparting-plans/${plan.id}/state`, {
    isActive: true,
    confirmed: true,
    expectedVersion: plan.updatedAt,
  });
  await scriptPlatformOutcome({ family: 'campaigns', outcome: 'unknownApplied' });
  await advanceClockToLocalHour(TOKYO, 1, 5);

  await openDayparting(page);
  const panel = shownPanel(page);
  await panel.getByRole('combobox', { name: '选择分时计划' }).click();
  await page.getByRole('option', { name: 'Night pause', exact: true }).click();
  await expect(panel.getByRole('button', { name: '编辑时段' })).toBeDisabled();
  await panel.getByRole('button', { name: '核对平台并保持停用' }).click();
  await expect(panel.getByRole('status')).not.toBeEmpty();
  await expect(panel.getByRole('button', { name: '核对平台并保持停用' })).toHaveCount(0);
  await expect(panel.getByRole('button', { name: '编辑时段' })).toBeEnabled();
  await expect(panel.getByText('已停用', { exact: true })).toBeVisible();
});
