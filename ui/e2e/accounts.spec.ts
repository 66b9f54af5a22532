import { expect, test, type Page } from '@playwright/test';
import {
  advanceAuthorizations,
  advanceClock,
  DEMO_COMPANY,
  DEMO_PASSWORD,
  resetSandbox,
  SANDBOX_ORIGIN,
  setAuthorizationStep,
  signIn,
} from './sandbox';

test.beforeEach(async () => {
  await resetSandbox();
});

const rail = (page: Page) => page.getByRole('navigation', { name: 'Tavrin Ads' });
const shownPanel = (page: Page) => page.locator('[data-tab-panel]:visible');
const NEW_SHOP = 'Maple & Pine Kitchen JP';

async function openAccounts(page: Page) {
  await page.goto('/');
  await signIn(page, 'operator');
  await rail(page).getByRole('button', { name: '账户与连接' }).click();
  const panel = shownPanel(page);
  await expect(panel.getByRole('table', { name: '店铺广告连接' })).toBeVisible();
  return panel;
}

const shopRow = (page: Page, name: string) =>
  shownPanel(page)
    .getByRole('table', { name: '店铺广告连接' })
    .getByRole('row')
    .filter({ has: page.getByText(name, { exact: true }) });

test('an operator authorizes a new shop by consent link and the tab moves to its account', async ({
  page,
}) => {
  await setAuthorizationStep(0);
  const panel = await openAccounts(page);
  const row = shopRow(page, NEW_SHOP);
  await expect(row).toContainText('待授权');
  await row.getByRole('button', { name: '在其他浏览器授权' }).click();

  const dialog = page.getByRole('dialog', { name: `${NEW_SHOP} · 连接进度` });
  await expect(dialog.getByText('在常用环境中完成授权')).toBeVisible();
  await expect(dialog.getByText(/请求将在 1[45]:\d\d 后过期/)).toBeVisible();
  await expect(dialog.getByRole('button', { name: '在此打开' })).toBeVisible();

  // The seller confirms with Amazon; the service saves the authorization and connects the shop.
  await advanceAuthorizations({ status: 'completed' });
  await expect(dialog.getByRole('heading', { name: '广告账户已连接' })).toBeVisible({
    timeout: 15_000,
  });
  await dialog.getByRole('button', { name: '返回店铺列表' }).click();

  await expect(row).toContainText('已授权');
  await expect(panel.getByRole('combobox', { name: '广告账户' })).toHaveValue(`${NEW_SHOP} Ads`);
});

test('a reload during an authorization resumes following it', async ({ page }) => {
  // The request moves only when the test says so.
  await setAuthorizationStep(0);
  await openAccounts(page);
  await shopRow(page, NEW_SHOP).getByRole('button', { name: '在其他浏览器授权' }).click();
  const dialog = page.getByRole('dialog', { name: `${NEW_SHOP} · 连接进度` });
  await expect(dialog.getByText('在常用环境中完成授权')).toBeVisible();
  await dialog.getByRole('button', { name: '后台等待' }).click();
  await expect(dialog).toBeHidden();

  // The workspace starts afresh after a reload; the accounts page picks the request up again.
  await page.reload();
  await rail(page).getByRole('button', { name: '账户与连接' }).click();
  const line = shownPanel(page).getByRole('status').filter({ hasText: NEW_SHOP });
  await expect(line).toContainText('等待打开授权页');
  await expect(shopRow(page, NEW_SHOP).getByRole('button')).toHaveText(['查看授权进度']);
  await expect(
    shopRow(page, 'Northwind Home').getByRole('button', { name: '重新授权' }),
  ).toBeDisabled();

  await advanceAuthorizations();
  await expect(line).toContainText('等待 Amazon 确认', { timeout: 15_000 });
  await line.getByRole('button', { name: '查看授权进度' }).click();
  await expect(
    page.getByRole('dialog').getByRole('heading', { name: '等待 Amazon 确认' }),
  ).toBeVisible();
});

test('disconnecting the account the tab works on clears the tab scope', async ({ page }) => {
  const panel = await openAccounts(page);
  const bar = panel.locator('[data-scope-bar]');
  await bar.getByRole('combobox', { name: '广告账户' }).click();
  await page.getByRole('option', { name: 'Northwind Home UK Ads', exact: true }).click();
  await expect(bar.getByText('站点已就绪')).toBeVisible();

  const row = shopRow(page, 'Northwind Home UK');
  await expect(row).toContainText('已授权');
  await row.getByRole('button', { name: '断开连接' }).click();
  const dialog = page.getByRole('dialog', { name: '断开 Northwind Home UK 的广告连接？' });
  await expect(dialog).toContainText('历史报表会保留');
  await dialog.getByRole('button', { name: '确认断开' }).click();
  await expect(dialog).toBeHidden();

  // The service keeps the account, no longer active: it needs authorizing again.
  await expect(row).toContainText('需要重新授权');
  await expect(bar.getByRole('combobox', { name: '广告账户' })).toHaveValue('');
});

/** Signs the operator in against the service directly, as another client would. */
async function operatorToken(): Promise<string> {
  const response = await fetch(`${SANDBOX_ORIGIN}/api/v1/auth/headless-login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({
      companyName: DEMO_COMPANY,
      username: 'operator',
      password: DEMO_PASSWORD,
    }),
  });
  const answer = (await response.json()) as { access_token?: string; accessToken?: string };
  return answer.access_token ?? answer.accessToken ?? '';
}

test('a keyword bid change shows in the operation log with its before and after', async ({
  page,
}) => {
  const token = await operatorToken();
  const headers = { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' };
  const listed = await fetch(
    `${SANDBOX_ORIGIN}/api/v1/ads/keywords?accountId=acct-0001&state=enabled&isNegative=false`,
    { headers },
  );
  const keywords = (await listed.json()) as Array<{ id: string; bid: number | null }>;
  const keyword = keywords.find((k) => typeof k.bid === 'number')!;
  const next = Math.round((keyword.bid! + 0.11) * 100) / 100;
  const changed = await fetch(`${SANDBOX_ORIGIN}/api/v1/ads/keywords/${keyword.id}`, {
    method: 'PATCH',
    headers,
    body: JSON.stringify({ bid: next }),
  });
  expect(changed.status).toBe(200);

  await page.goto('/');
  await signIn(page, 'operator');
  await rail(page).getByRole('button', { name: '数据与复盘' }).click();
  await page
    .getByRole('complementary', { name: '数据与复盘' })
    .getByRole('button', { name: '操作日志' })
    .click();
  const panel = shownPanel(page);
  await panel.getByRole('combobox', { name: '广告账户' }).click();
  await page.getByRole('option', { name: 'Northwind Home Ads', exact: true }).click();
  const table = panel.getByRole('table', { name: '操作日志' });
  const row = table.getByRole('row').filter({ hasText: keyword.id });
  await expect(row).toContainText(`bid: ${keyword.bid} → ${next}`);
  await expect(row).toContainText('手动');

  // The seeded history also holds rule changes; the Rules tab keeps only those.
  await panel.getByRole('tab', { name: '规则' }).click();
  await expect(row).toHaveCount(0);
  await expect(table.getByRole('row').nth(1)).toContainText('规则');
});

test('account details list profiles, sync the second one from Amazon and show stores', async ({
  page,
}) => {
  await openAccounts(page);
  await shopRow(page, 'Northwind Home').getByRole('button', { name: '账户详情' }).click();
  const dialog = page.getByRole('dialog', { name: 'Northwind Home · 账户详情' });
  const profiles = dialog.getByRole('table', { name: '广告 Profile' });
  await expect(profiles.getByRole('row')).toHaveCount(2);

  await dialog.getByRole('button', { name: '同步 Profile' }).click();
  await expect(dialog.getByText('已同步 2 个 Profile')).toBeVisible();
  await expect(profiles.getByRole('row')).toHaveCount(3);

  await profiles.getByRole('row').nth(1).click();
  const stores = dialog.getByRole('table', { name: '品牌旗舰店' });
  await expect(stores.getByRole('link', { name: 'Home' })).toHaveAttribute(
    'href',
    /^https:\/\/www\.amazon\.com\/stores\/page\//,
  );
  // Choosing the profile again hides its stores.
  await profiles.getByRole('row').nth(1).click();
  await expect(stores).toBeHidden();
});

test('an analyst without management rights sees the accounts, not the authorization', async ({
  page,
}) => {
  await page.goto('/');
  await signIn(page, 'analyst');
  await rail(page).getByRole('button', { name: '账户与连接' }).click();
  const panel = shownPanel(page);
  await expect(panel.getByText('你没有管理广告授权的权限。')).toBeVisible();
  await expect(panel.getByRole('table', { name: '店铺广告连接' })).toHaveCount(0);
  await panel.getByRole('button', { name: 'Northwind Home UK Ads' }).click();
  const dialog = page.getByRole('dialog', { name: 'Northwind Home UK Ads · 账户详情' });
  await expect(dialog.getByRole('table', { name: '广告 Profile' })).toBeVisible();
  // Syncing needs the management right; the service's refusal is shown as it is.
  await dialog.getByRole('button', { name: '同步 Profile' }).click();
  await expect(dialog.getByRole('alert')).toBeVisible();
});

test('a failed launch keeps the request open until it expires by the service clock', async ({
  page,
}) => {
  await setAuthorizationStep(0);
  await openAccounts(page);
  await shopRow(page, NEW_SHOP).getByRole('button', { name: '在其他浏览器授权' }).click();
  const dialog = page.getByRole('dialog', { name: `${NEW_SHOP} · 连接进度` });
  await expect(dialog.getByRole('heading', { name: '在常用环境中完成授权' })).toBeVisible();

  await advanceAuthorizations({ status: 'launch_failed' });
  await expect(dialog.getByRole('heading', { name: '店铺浏览器未能打开' })).toBeVisible({
    timeout: 15_000,
  });
  await expect(dialog).toContainText('该请求仍然有效');
  await expect(dialog.getByRole('button', { name: '复制授权链接' })).toBeEnabled();

  await advanceClock(16 * 60_000);
  await expect(dialog.getByRole('heading', { name: '授权已过期' })).toBeVisible({
    timeout: 15_000,
  });
  await expect(dialog.getByRole('button', { name: '复制授权链接' })).toHaveCount(0);
  await dialog.getByRole('button', { name: '重新发起授权' }).click();
  await expect(dialog.getByRole('heading', { name: '在常用环境中完成授权' })).toBeVisible();
});
