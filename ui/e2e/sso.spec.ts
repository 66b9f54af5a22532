import { expect, test, type Page } from '@playwright/test';
import { linkQuery, openWithPendingLinks } from './host_stand_in';
import { DEMO_COMPANY } from './sandbox';

async function throughProvider(page: Page, choice: string): Promise<string> {
  await page.goto('/');
  await page.getByLabel('公司名称').fill(DEMO_COMPANY);
  await page.getByTestId('login-sso-feishu').click();
  await expect(page).toHaveURL(/\/auth\/sso\/feishu\/authorize\?/);
  expect(new URL(page.url()).searchParams.get('slug')).toBe(DEMO_COMPANY);
  expect(new URL(page.url()).searchParams.get('app')).toBe('ads');
  await page.getByRole('button', { name: choice }).click();
  const link = page.locator('#sso-result-link');
  await expect(link).toHaveAttribute('href', /^tavrin-ads:/);
  return (await link.getAttribute('href')) ?? '';
}

test('single sign-on through the provider page ends in the workspace', async ({ page }) => {
  const link = await throughProvider(page, 'Sign in');
  expect(link).toContain('ok=1');
  // The test hands the result link to the UI as the host's pending queue would.
  await openWithPendingLinks(page, { ssoResults: [linkQuery(link)] });
  const strip = page.getByRole('tablist', { name: '打开的功能页' });
  await expect(strip.getByRole('tab', { selected: true })).toHaveText('数据概览');
  await expect(page.getByText('正在完成 SSO 登录...')).toHaveCount(0);
});

test('a refused single sign-on shows its reason and goes back to sign-in', async ({ page }) => {
  const link = await throughProvider(page, 'Employee has left');
  // The test hands the result link to the UI as the host's pending queue would.
  await openWithPendingLinks(page, { ssoResults: [linkQuery(link)] });
  await expect(page.getByRole('alert')).toHaveText('员工已离职,无权登录');
  await expect(page.getByText('operator@tavrin-demo.example')).toBeVisible();
  await page.getByRole('button', { name: '返回登录' }).click();
  await expect(page.getByRole('button', { name: '登录', exact: true })).toBeVisible();
});

test('a provider button without a company stays on the sign-in screen', async ({ page }) => {
  await page.goto('/');
  await page.getByTestId('login-sso-wecom').click();
  await expect(page.getByText('请先输入公司名称,再使用第三方账号登录')).toBeVisible();
  await expect(page).toHaveURL(/127\.0\.0\.1:4173\/$/);
});

test('a company with enforced single sign-on hides the password form', async ({ page }) => {
  await page.goto('/');
  await page.getByLabel('公司名称').fill('tavrin-sso');
  await expect(page.getByText('该企业已启用强制 SSO 登录,请使用下方第三方账号登录')).toBeVisible();
  await expect(page.getByLabel('用户名')).toHaveCount(0);
  await page.getByLabel('公司名称').fill('');
  await expect(page.getByLabel('用户名')).toBeVisible();
});
