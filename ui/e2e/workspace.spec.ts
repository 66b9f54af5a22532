import { expect, test } from '@playwright/test';
import { clearFaults, injectFault, signIn } from './sandbox';

test('the demo operator signs in and lands on one dashboard tab', async ({ page }) => {
  await page.goto('/');
  await signIn(page, 'operator');
  const strip = page.getByRole('tablist', { name: '打开的功能页' });
  await expect(strip.getByRole('tab')).toHaveCount(1);
  await expect(strip.getByRole('tab', { selected: true })).toHaveText('数据概览');
  await expect(page.locator('[data-tab-panel]')).toHaveCount(1);
  await expect(page.getByRole('button', { name: '广告管理' })).toBeVisible();
  await page.screenshot({ path: 'test-results/signed-in-workspace.png' });
});

test('the sign-in screen loads none of the workspace', async ({ page }) => {
  const scripts: string[] = [];
  page.on('request', (request) => {
    if (request.resourceType() === 'script') scripts.push(new URL(request.url()).pathname);
  });
  await page.goto('/');
  await expect(page.getByRole('button', { name: '登录', exact: true })).toBeVisible();
  await page.waitForLoadState('networkidle');
  expect(scripts.length).toBeGreaterThan(0);
  expect(scripts.filter((path) => path.includes('signed_in_workspace'))).toEqual([]);

  await signIn(page, 'operator');
  await expect(page.getByRole('tablist', { name: '打开的功能页' })).toBeVisible();
  expect(scripts.filter((path) => path.includes('signed_in_workspace'))).toHaveLength(1);
});

test('a user without access to this product sees the access message', async ({ page }) => {
  await page.goto('/');
  await signIn(page, 'outsider');
  await expect(page.getByRole('alert')).toHaveText(
    '当前账号未获授权使用此应用，请联系管理员单独授权。',
  );
  await expect(page.getByRole('tablist', { name: '打开的功能页' })).toHaveCount(0);
});

test('a refused product-access check shows the gate with its message and a way out', async ({
  page,
}) => {
  await injectFault('/platform/products/ads/access', 403, 1);
  try {
    await page.goto('/');
    await signIn(page, 'operator');
    await expect(page.getByRole('heading', { name: '无法进入此应用' })).toBeVisible();
    await expect(
      page.getByText('当前账号未获授权使用此应用，请联系管理员单独授权。'),
    ).toBeVisible();
    // The fault was spent: a new check lets the user in.
    await page.getByRole('button', { name: '重新检查' }).click();
    await expect(page.getByRole('tablist', { name: '打开的功能页' })).toBeVisible();
  } finally {
    await clearFaults();
  }
});

test('signing out from the gate lands on the sign-in screen', async ({ page }) => {
  await injectFault('/platform/products/ads/access', 403, 1);
  try {
    await page.goto('/');
    await signIn(page, 'operator');
    await expect(page.getByRole('heading', { name: '无法进入此应用' })).toBeVisible();
    await page.getByRole('button', { name: '退出当前账号' }).click();
    await expect(page.getByRole('button', { name: '登录', exact: true })).toBeVisible();
    await expect(page.getByLabel('用户名')).toHaveValue('operator');
  } finally {
    await clearFaults();
  }
});

test('a re-check that cannot be made keeps the open tabs and says so', async ({ page }) => {
  await page.goto('/');
  await signIn(page, 'operator');
  const strip = page.getByRole('tablist', { name: '打开的功能页' });
  await page.getByRole('button', { name: '广告管理' }).click();
  await expect(strip.getByRole('tab')).toHaveCount(2);
  const note = page.getByText('暂时无法确认应用授权，当前工作不受影响，稍后自动重试。');

  await injectFault('/platform/products/ads/access', 503, 1);
  try {
    // The gate re-checks whenever the window gains focus.
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await expect(note).toBeVisible();
    await expect(strip.getByRole('tab')).toHaveCount(2);
    await page.getByRole('button', { name: '立即重试' }).click();
    await expect(note).toHaveCount(0);
    await expect(strip.getByRole('tab')).toHaveCount(2);
  } finally {
    await clearFaults();
  }
});

test('the analyst sees only the groups their scopes allow', async ({ page }) => {
  await page.goto('/');
  await signIn(page, 'analyst');
  const rail = page.getByRole('navigation', { name: 'Tavrin Ads' });
  await expect(rail.getByRole('button', { name: '数据与复盘' })).toBeVisible();
  // The analyst reads campaigns but holds no placement scope: Optimization keeps only Search Terms.
  await rail.getByRole('button', { name: '优化' }).click();
  const openTabs = page.getByRole('tablist', { name: '打开的功能页' });
  await expect(openTabs.getByRole('tab', { selected: true })).toHaveText('搜索词');
  await expect(page.getByRole('complementary')).toHaveCount(0);
  await expect(rail.getByRole('button', { name: '自动化' })).toBeVisible();
  await rail.getByRole('button', { name: '自动化' }).click();
  const panel = page.getByRole('complementary', { name: '自动化' });
  await expect(panel.getByRole('button')).toHaveText([
    '自动化规则',
    '定时任务',
    '广告提醒',
    '预警与告警',
  ]);
});

test('tabs open from the rail and panel, switch, keep their place and close', async ({ page }) => {
  await page.goto('/');
  await signIn(page, 'operator');
  const strip = page.getByRole('tablist', { name: '打开的功能页' });
  await expect(strip.getByRole('tab')).toHaveCount(1);

  await page.getByRole('button', { name: '广告管理' }).click();
  const panel = page.getByRole('complementary', { name: '广告管理' });
  await panel.getByRole('button', { name: 'SB 广告' }).click();
  await page.getByRole('button', { name: '数据与复盘' }).click();
  await expect(strip.getByRole('tab')).toHaveText(['数据概览', 'SP 广告', 'SB 广告', 'SP 报表']);
  await expect(page.getByRole('navigation', { name: 'breadcrumb' })).toContainText('数据与复盘');

  // Switching shows the other panel and keeps every panel mounted.
  await strip.getByRole('tab', { name: 'SP 广告' }).click();
  await expect(strip.getByRole('tab', { selected: true })).toHaveText('SP 广告');
  await expect(page.locator('[data-tab-panel]')).toHaveCount(4);
  await expect(page.locator('[data-tab-panel]:visible')).toHaveCount(1);
  await expect(page.getByRole('navigation', { name: 'breadcrumb' })).toContainText('SP 广告');

  // Opening an open page activates its tab instead of adding one, from the rail or the logo.
  await page.getByRole('button', { name: '回到主页' }).click();
  await expect(strip.getByRole('tab')).toHaveCount(4);
  await expect(strip.getByRole('tab', { selected: true })).toHaveText('数据概览');
  await strip.getByRole('tab', { name: 'SB 广告' }).click();
  await page.getByRole('button', { name: '工作台' }).click();
  await expect(strip.getByRole('tab')).toHaveCount(4);
  await expect(strip.getByRole('tab', { selected: true })).toHaveText('数据概览');

  // Closing the active tab hands over to its right-hand neighbour; closing another keeps the active one.
  await strip.getByRole('button', { name: '关闭 数据概览' }).click();
  await expect(strip.getByRole('tab', { selected: true })).toHaveText('SP 广告');
  await strip.getByRole('button', { name: '关闭 SP 报表' }).click();
  await expect(strip.getByRole('tab')).toHaveText(['SP 广告', 'SB 广告']);
  await expect(strip.getByRole('tab', { selected: true })).toHaveText('SP 广告');

  // The logo goes home: "/" redirects inside its tab to the dashboard.
  await page.getByRole('button', { name: '回到主页' }).click();
  await expect(strip.getByRole('tab', { selected: true })).toHaveText('数据概览');
});

test('signing out from the avatar menu returns to the sign-in screen', async ({ page }) => {
  await page.goto('/');
  await signIn(page, 'operator');
  await expect(page.getByRole('tablist', { name: '打开的功能页' })).toBeVisible();
  // The menu's first entry opens the avatar dialog.
  await page.getByRole('button', { name: 'Avery Lin' }).click();
  await page.getByRole('menuitem', { name: '更换头像' }).click();
  await expect(page.getByRole('dialog')).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(page.getByRole('dialog')).toHaveCount(0);

  await page.getByRole('button', { name: 'Avery Lin' }).click();
  await page
    .getByRole('menu', { name: '用户菜单' })
    .getByRole('menuitem', { name: '退出登录' })
    .click();
  await expect(page.getByRole('button', { name: '登录', exact: true })).toBeVisible();
  // The company and user name are remembered for the next sign-in.
  await expect(page.getByLabel('公司名称')).toHaveValue('tavrin-demo');
  await expect(page.getByLabel('用户名')).toHaveValue('operator');
});
