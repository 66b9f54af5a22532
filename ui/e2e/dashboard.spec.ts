import { expect, test, type Locator, type Page } from '@playwright/test';
import { advanceClock, callApiAs, resetSandbox, scriptShopMonitoring, signIn } from './sandbox';

// The first read of every account generates its report history, which takes a while on a busy
// machine; it is done before the page opens, so the page's own steps wait only for the page.
test.describe.configure({ timeout: 90_000 });

test.beforeEach(async () => {
  await resetSandbox();
  await callApiAs('operator', 'GET', '/ads/monitoring/today');
});

const shownPanel = (page: Page) => page.locator('[data-tab-panel]:visible');
// The first figures of a view wait for the service on a busy machine.
const FIRST_DATA = { timeout: 30_000 };
const tile = (scope: Locator, metric: string) =>
  scope.locator(`[data-metric="${metric}"] [data-value]`);
/** The number a figure shows, whatever its currency sign and digit grouping. */
const amountOf = (text: string) => Number(text.replace(/[^\d.]/g, ''));

/** Today's date in a zone, as YYYY-MM-DD. */
function todayIn(zone: string, now = new Date()): string {
  return new Intl.DateTimeFormat('en-CA', { timeZone: zone }).format(now);
}
function addDays(date: string, days: number): string {
  const d = new Date(`${date}T00:00:00Z`);
  d.setUTCDate(d.getUTCDate() + days);
  return d.toISOString().slice(0, 10);
}

interface CampaignFigures {
  metrics: { spend: number };
}

async function campaignSpend(accountId: string, from: string, to: string): Promise<number> {
  const campaigns = await callApiAs<CampaignFigures[]>(
    'operator',
    'GET',
    `/ads/campaigns?accountId=${accountId}&from=${from}&to=${to}&attributionWindow=14d`,
  );
  return campaigns.reduce((sum, campaign) => sum + campaign.metrics.spend, 0);
}

// The demo accounts by reporting currency.
const CURRENCY_ACCOUNTS: Record<string, string[]> = {
  USD: ['acct-0001', 'acct-0005', 'acct-0006'],
  GBP: ['acct-0003'],
  JPY: ['acct-0007'],
};

test('the dashboard opens first with each currency equal to its accounts’ campaign lists', async ({
  page,
}) => {
  await page.goto('/');
  await signIn(page, 'operator');
  const panel = shownPanel(page);
  await expect(panel.getByRole('heading', { name: '广告总览' })).toBeVisible();
  const today = todayIn('America/Los_Angeles');
  const [from, to] = [addDays(today, -7), addDays(today, -1)];
  for (const [currency, accounts] of Object.entries(CURRENCY_ACCOUNTS)) {
    const group = panel.locator(`[data-currency-group="${currency}"]`);
    await expect(tile(group, 'spend')).not.toHaveText('—', FIRST_DATA);
    let expected = 0;
    for (const account of accounts) expected += await campaignSpend(account, from, to);
    const shown = amountOf((await tile(group, 'spend').innerText()).trim());
    expect(shown, currency).toBeCloseTo(expected, 2);
  }
});

/** A currency whose shops are between their first complete hour and the last hour of the day. */
function steadyCurrency(now = new Date()): string {
  const zones: Record<string, string> = {
    USD: 'America/Los_Angeles',
    GBP: 'Europe/London',
    JPY: 'Asia/Tokyo',
  };
  const hourIn = (zone: string) =>
    Number(
      new Intl.DateTimeFormat('en-US', {
        timeZone: zone,
        hour: '2-digit',
        hourCycle: 'h23',
      }).format(now),
    );
  return Object.keys(zones).find((c) => hourIn(zones[c]) >= 1 && hourIn(zones[c]) <= 21) ?? 'USD';
}

const HOUR_MS = 3_600_000;
const toNextHour = (ms: number) => HOUR_MS - (ms % HOUR_MS);

test('today’s figures grow on the next refresh once the next hour has passed on the sandbox clock', async ({
  page,
}) => {
  // Sign-in tokens last an hour on the sandbox clock, so the clock moves to just past the next
  // full hour (never more than 40 minutes after sign-in) rather than a whole hour at once.
  let offset = 0;
  if (toNextHour(Date.now()) > 40 * 60_000) {
    offset = 20 * 60_000;
    await advanceClock(offset);
  }
  const currency = steadyCurrency(new Date(Date.now() + offset));
  await page.goto('/');
  await signIn(page, 'operator');
  const panel = shownPanel(page);
  await panel.getByRole('tab', { name: '今日监控' }).click();
  const group = panel.locator(`[data-today-group="${currency}"]`);
  await expect(tile(group, 'impressions')).not.toHaveText('等待数据', FIRST_DATA);
  const before = amountOf(await tile(group, 'impressions').innerText());

  await advanceClock(toNextHour(Date.now() + offset) + 5_000);
  await panel.getByRole('button', { name: '刷新数据' }).click();
  await expect
    .poll(async () => amountOf(await tile(group, 'impressions').innerText()), FIRST_DATA)
    .toBeGreaterThan(before);
  await expect(panel.getByText('刷新失败。仍显示之前的结果，请核对其时间。')).toHaveCount(0);
});

test('a delayed shop is shown as delayed and awaiting data, never as zero spend', async ({
  page,
}) => {
  await scriptShopMonitoring({ accountId: 'acct-0003', today: 'pending', budget: 'delayed' });
  await page.goto('/');
  await signIn(page, 'operator');
  const panel = shownPanel(page);
  await panel.getByRole('tab', { name: '今日监控' }).click();
  const gbp = panel.locator('[data-today-group="GBP"]');
  await expect(tile(gbp, 'spend')).toHaveText('等待数据', FIRST_DATA);
  await expect(gbp).toContainText('0 / 1');
  await expect(panel.locator('[data-today-row="acct-0003"] [data-cell="state"]')).toHaveText(
    '等待今日数据',
  );
  await expect(panel.locator('[data-shop-row="acct-0003"] [data-cell="status"]')).toHaveText(
    '延迟',
  );
});

test('a focus campaign opens its detail in a new tab', async ({ page }) => {
  await page.goto('/');
  await signIn(page, 'operator');
  const panel = shownPanel(page);
  const row = panel.locator('[data-currency-group="USD"] [data-focus-row]').first();
  await expect(row).toBeVisible(FIRST_DATA);
  const object = (await row.getByRole('cell').first().innerText()).trim();
  const campaignName = object.split(' · ').slice(1).join(' · ');
  await row.getByRole('button', { name: '查看详情' }).click();
  const strip = page.getByRole('tablist', { name: '打开的功能页' });
  await expect(strip.getByRole('tab')).toHaveCount(2);
  await expect(shownPanel(page).getByRole('heading', { name: campaignName })).toBeVisible();
});
