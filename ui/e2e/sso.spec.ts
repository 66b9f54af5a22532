import { expect, test, type Page } from '@playwright/test';
import { DEMO_COMPANY } from './sandbox';

// In a browser there is no desktop host to receive the provider's result link, so the test
// plays the host: it takes the link the sandbox's provider page ends on and hands its query to
// the UI through a stand-in for the host bridge, as the host's pending queue would.
async function deliverResultLink(page: Page, link: string): Promise<void> {
  const query = new URL(link.replace(/^tavrin-ads:/, 'http:')).search.slice(1);
  await page.addInitScript((pending: string) => {
    let queue = [pending];
    (window as unknown as { __TAVRIN__: unknown }).__TAVRIN__ = {
      invoke: (command: string) => {
        if (command === 'take_pending_sso_results') {
          const taken = queue;
          queue = [];
          return Promise.resolve(taken);
        }
        if (command === 'take_pending_launcher_handoffs') return Promise.resolve([]);
        // The session commands are absent from this stand-in; the UI then keeps its own storage.
        return Promise.reject(new Error(`command ${command} not found`));
      },
      listen: () => () => {},
    };
  }, query);
  await page.goto('/');
}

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
  await deliverResultLink(page, link);
  const strip = page.getByRole('tablist', { name: '打开的功能页' });
  await expect(strip.getByRole('tab', { selected: true })).toHaveText('数据概览');
  await expect(page.getByText('正在完成 SSO 登录...')).toHaveCount(0);
});

test('a refused single sign-on shows its reason and goes back to sign-in', async ({ page }) => {
  const link = await throughProvider(page, 'Employee has left');
  await deliverResultLink(page, link);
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
