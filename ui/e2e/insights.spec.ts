import { expect, test, type Locator, type Page } from '@playwright/test';
import {
  advanceClock,
  callApiAs,
  changeRecords,
  postNotification,
  resetSandbox,
  shownPanel,
  signIn,
} from './sandbox';

const ACCOUNT = 'acct-0001';

interface Candidate {
  campaignId: string;
  amount: number;
  from: string;
  to: string;
}

interface Answer {
  proposals: Array<{ action: { amount: number } }>;
  evidence: Array<{ id: string; period: string }>;
}

/** The service's analysis of one campaign, with the range it covered (its default range). */
async function analysed(scenario: string, campaignId: string): Promise<Candidate> {
  const insight = await callApiAs<Answer>('operator', 'POST', '/ads/insights', {
    scenario,
    campaignId,
    adAccountId: ACCOUNT,
  });
  const period = insight.evidence.find((item) => item.period.includes(' to '))?.period ?? '';
  const [from, to] = period.split(' to ');
  return { campaignId, amount: insight.proposals[0]?.action.amount ?? NaN, from, to };
}

/**
 * A busy campaign squeezed to a daily budget below its usual spend, so it runs out early and the
 * service proposes more, while it still has clicks enough for an analysis worth showing.
 */
async function budgetCandidate(): Promise<Candidate> {
  const explained = await callApiAs<{ evidence: Array<{ id: string; value: string | null }> }>(
    'operator',
    'POST',
    '/ads/insights',
    { scenario: 'explain_performance', campaignId: 'cmp-1', adAccountId: ACCOUNT },
  );
  const average = Number(explained.evidence.find((item) => item.id === 'averageDailySpend')?.value);
  const budgetAmount = Math.max(1, Math.round(average * 60) / 100);
  await callApiAs('operator', 'PATCH', '/ads/campaigns/cmp-1', { budgetAmount });
  const candidate = await analysed('budget_candidates', 'cmp-1');
  expect(candidate.amount).toBeGreaterThan(budgetAmount);
  return candidate;
}

/** Opens the campaign's detail in the given range through a message link, on its AI tab. */
async function openAiTab(page: Page, candidate: Candidate): Promise<Locator> {
  const { campaignId, from, to } = candidate;
  await postNotification({
    username: 'operator',
    title: 'E2E AI campaign',
    body: 'Analyse this campaign.',
    type: 'ads.campaign',
    severity: 'info',
    data: { link: `/sp/campaigns/${campaignId}?adAccountId=${ACCOUNT}&from=${from}&to=${to}` },
  });
  await page.goto('/');
  await signIn(page, 'operator');
  await page.getByRole('button', { name: '消息' }).click();
  await page
    .getByRole('dialog', { name: '消息' })
    .getByRole('button', { name: /^E2E AI campaign/ })
    .click();
  const centre = page.getByRole('dialog', { name: '消息中心' });
  await centre
    .getByRole('region', { name: 'E2E AI campaign' })
    .getByRole('link', { name: '前往处理' })
    .click();
  await expect(centre).toBeHidden();
  const detail = shownPanel(page);
  await expect(detail.locator('[data-figure="kpi.spend"]')).toBeVisible();
  await detail.getByRole('tab', { name: 'AI 分析' }).click();
  return detail;
}

/** The number a figure shows, without currency signs or digit grouping. */
const numberIn = (text: string) => Number(text.replace(/[^0-9.]/g, ''));

test.beforeEach(async () => {
  await resetSandbox();
});

test('the explanation of a demo campaign cites the figures its header shows', async ({ page }) => {
  const detail = await openAiTab(page, await analysed('explain_performance', 'cmp-1'));
  await detail.getByRole('button', { name: '分析此广告活动' }).click();
  await expect(detail.locator('[data-finding="1"]')).toBeVisible();

  const headerSpend = await detail.locator('[data-figure="kpi.spend"] p').last().innerText();
  const headerClicks = await detail.locator('[data-figure="kpi.clicks"] p').last().innerText();
  const spend = await detail.locator('[data-evidence="spend"]').innerText();
  const clicks = await detail.locator('[data-evidence="clicks"]').innerText();
  expect(numberIn(spend.split('·')[0])).toBe(numberIn(headerSpend));
  expect(numberIn(clicks.split('·')[0])).toBe(numberIn(headerClicks));
});

test('a previewed and approved budget proposal changes the budget, logged as AI', async ({
  page,
}) => {
  const candidate = await budgetCandidate();
  const detail = await openAiTab(page, candidate);
  await detail.getByRole('button', { name: '分析预算候选' }).click();
  const card = detail.locator(`[data-proposal="budget-${candidate.campaignId}"]`);
  await card.getByRole('button', { name: '读取平台并预览' }).click();
  await card.getByRole('checkbox', { name: /我已核对/ }).check();
  await card.getByRole('button', { name: '确认预算变更' }).click();
  await expect(card.getByText(/^平台已确认 · aix-/)).toBeVisible();

  const budget = `${candidate.amount.toFixed(2)} USD`;
  await expect(detail.getByText(`每日预算: ${budget}`, { exact: true })).toBeVisible();
  const [latest] = await changeRecords(candidate.campaignId);
  expect(latest.source).toBe('ai');
  await detail.getByRole('tab', { name: '日志' }).click();
  await expect(detail.getByText('AI 建议执行').first()).toBeVisible();
});

test('a preview executed after its expiry is rejected and leaves the budget alone', async ({
  page,
}) => {
  const candidate = await budgetCandidate();
  const detail = await openAiTab(page, candidate);
  const budgetLine = detail.getByText(/^每日预算: /);
  const before = await budgetLine.innerText();
  await detail.getByRole('button', { name: '分析预算候选' }).click();
  const card = detail.locator(`[data-proposal="budget-${candidate.campaignId}"]`);
  await card.getByRole('button', { name: '读取平台并预览' }).click();
  await expect(card.locator('[data-preview]')).toBeVisible();

  await advanceClock(6 * 60_000);
  await card.getByRole('checkbox', { name: /我已核对/ }).check();
  await card.getByRole('button', { name: '确认预算变更' }).click();
  await expect(card.getByText(/^未执行：预览已过期或平台配置已变更 · aix-/)).toBeVisible();
  await expect(budgetLine).toHaveText(before);
});
