import { expect, test } from '@playwright/test';
import { callApiAs, openFromRail, resetSandbox, shownPanel, signIn } from './sandbox';

test.beforeEach(async () => {
  test.slow();
  await resetSandbox();
});

const ACCOUNT = 'acct-0001';

interface ListedCampaign {
  id: string;
  campaignId: string;
  name: string;
  type: string;
  portfolioId?: string;
  state: string;
}

/** Three unassigned campaigns of the US account that can move, of as many ad types as there are. */
async function unassignedCampaigns(): Promise<ListedCampaign[]> {
  const { items } = await callApiAs<{ items: ListedCampaign[] }>(
    'operator',
    'GET',
    `/ads/portfolios/campaigns?accountId=${ACCOUNT}`,
  );
  const free = items.filter((c) => !c.portfolioId && c.state !== 'archived');
  const byType = ['sp', 'sb', 'sd'].flatMap((type) =>
    free.filter((c) => c.type === type).slice(0, 1),
  );
  const chosen = [...byType, ...free.filter((c) => !byType.includes(c))].slice(0, 3);
  if (chosen.length < 3) throw new Error('fewer than three unassigned campaigns');
  return chosen;
}

test('a portfolio with a monthly cap takes three campaigns, one of which moved meanwhile', async ({
  page,
}) => {
  const campaigns = await unassignedCampaigns();
  await page.goto('/');
  await signIn(page, 'operator');
  await openFromRail(page, '广告管理', '广告组合');
  const panel = shownPanel(page);
  await expect(panel.getByRole('heading', { name: '广告组合' })).toBeVisible();
  await panel.getByRole('combobox', { name: '广告账户' }).click();
  await page.getByRole('option', { name: 'Northwind Home Ads', exact: true }).click();
  await expect(panel.getByRole('row').filter({ hasText: 'Always on' })).toBeVisible();

  await panel.getByRole('button', { name: '创建广告组合' }).click();
  const create = page.getByRole('dialog', { name: '创建广告组合' });
  await create.getByRole('textbox', { name: '组合名称' }).fill('Holiday cap');
  await create.getByRole('combobox', { name: '预算策略' }).selectOption('MONTHLY_RECURRING');
  await create.getByRole('spinbutton', { name: /预算上限/ }).fill('800');
  await create.getByRole('checkbox', { name: '我已核对账户、对象和设置' }).check();
  await create.getByRole('button', { name: '确认' }).click();
  await expect(panel.getByRole('status')).toHaveText('Amazon 已确认操作，列表已刷新。');
  await expect(page.getByRole('dialog')).toHaveCount(0);
  const holiday = panel.getByRole('row').filter({ hasText: 'Holiday cap' });
  await expect(holiday).toContainText('按月循环');
  await expect(holiday).toContainText('每月重置');

  await panel.getByRole('tab', { name: '组合内的广告活动' }).click();
  await panel.getByRole('combobox', { name: '广告组合' }).selectOption({ label: '未分配' });
  for (const campaign of campaigns)
    await panel.getByRole('checkbox', { name: `选择 ${campaign.name}`, exact: true }).check();
  await panel.getByRole('button', { name: '移动广告活动 (3)' }).click();
  const move = page.getByRole('dialog', { name: '移动广告活动' });
  await expect(move).toContainText('3 个已选广告活动');

  // Someone else puts the third campaign into another portfolio while the dialog is open.
  const portfolios = await callApiAs<{ id: string; portfolioName: string }[]>(
    'operator',
    'GET',
    `/ads/portfolios?accountId=${ACCOUNT}`,
  );
  const alwaysOn = portfolios.find((p) => p.portfolioName === 'Always on');
  await callApiAs('operator', 'POST', '/ads/portfolios/move-campaigns', {
    accountId: ACCOUNT,
    confirmed: true,
    requestId: 'e2e0moved0meanwhile00',
    portfolioId: alwaysOn?.id,
    items: [
      { type: campaigns[2].type, campaignId: campaigns[2].campaignId, expectedPortfolioId: null },
    ],
  });

  await move.getByRole('combobox', { name: '目标组合' }).selectOption({ label: 'Holiday cap' });
  await move.getByRole('checkbox', { name: '我已核对账户、对象和设置' }).check();
  await move.getByRole('button', { name: '确认' }).click();
  await expect(page.getByRole('dialog')).toHaveCount(0);

  const results = panel.getByRole('table', { name: '逐个广告活动的结果' });
  const rowOf = (name: string) => results.getByRole('row').filter({ hasText: name });
  await expect(rowOf(campaigns[0].name)).toContainText('成功Amazon 已确认');
  await expect(rowOf(campaigns[1].name)).toContainText('成功Amazon 已确认');
  await expect(rowOf(campaigns[2].name)).toContainText('失败');
  await expect(rowOf(campaigns[2].name)).toContainText('moved since it was listed');

  await panel.getByRole('tab', { name: '广告组合' }).click();
  await expect(holiday.getByRole('cell').nth(4)).toHaveText('2');
});
