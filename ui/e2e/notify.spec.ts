import { expect, test, type Page } from '@playwright/test';
import { resetSandbox, SANDBOX_ORIGIN, signIn } from './sandbox';

async function control(method: string, path: string, body: unknown): Promise<void> {
  const response = await fetch(`${SANDBOX_ORIGIN}/__sandbox${path}`, {
    method,
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  if (!response.ok)
    throw new Error(`${method} ${path}: ${response.status} ${await response.text()}`);
}

/** Signs the operator in and waits until the service has answered the bell's live stream. */
async function signInWithStream(page: Page): Promise<void> {
  const stream = page.waitForResponse((response) =>
    response.url().includes('/api/v1/notifications/stream?access_token='),
  );
  await page.goto('/');
  await signIn(page, 'operator');
  await stream;
}

test.beforeEach(async () => {
  await resetSandbox();
});

test('a pushed notification is announced, opened in the centre, followed and deleted', async ({
  page,
}) => {
  await signInWithStream(page);
  const bell = page.getByRole('button', { name: '消息' });
  // The demo operator starts with four unread notifications.
  await expect(bell).toHaveText('4');

  await control('POST', '/notifications', {
    username: 'operator',
    title: 'E2E budget alert',
    body: 'Campaign spend is at 97%.\nRaise the budget or pause it.',
    type: 'ads.budget.low',
    severity: 'critical',
    data: { campaignId: 'cmp-0001', link: '/ad-accounts' },
  });
  const banner = page.getByRole('status').getByRole('button', { name: 'E2E budget alert' });
  await expect(banner).toBeVisible();
  await expect(bell).toHaveText('5');

  // The popover splits messages from alerts; the new critical one is an alert.
  await bell.click();
  const popover = page.getByRole('dialog', { name: '消息' });
  await popover.getByRole('tab', { name: '预警' }).click();
  const row = popover.getByRole('button', { name: /^E2E budget alert/ });
  await expect(row).toContainText('广告');
  await row.click();

  const centre = page.getByRole('dialog', { name: '消息中心' });
  const detail = centre.getByRole('region', { name: 'E2E budget alert' });
  await expect(detail.getByRole('row', { name: 'campaignId cmp-0001' })).toBeVisible();
  await expect(centre.getByText('4 未读')).toBeVisible();
  await expect(bell).toHaveText('4');

  // Its link opens the page in a tab of the workspace and closes the centre.
  await detail.getByRole('link', { name: '前往处理' }).click();
  await expect(centre).toBeHidden();
  const strip = page.getByRole('tablist', { name: '打开的功能页' });
  await expect(strip.getByRole('tab', { selected: true })).toHaveText('广告账户');
  // The read was counted once, though both the stream and the answer reported it.
  await expect(bell).toHaveText('4');

  await bell.click();
  await page.getByRole('button', { name: '查看全部 →' }).click();
  await expect(centre.getByRole('tab', { name: '全部 9' })).toBeVisible();
  await centre.getByRole('button', { name: '删除 E2E budget alert' }).click();
  await expect(centre.getByRole('tab', { name: '全部 8' })).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(centre).toBeHidden();

  // Gone for good: a fresh centre loads it no more.
  await bell.click();
  await page.getByRole('button', { name: '查看全部 →' }).click();
  await expect(centre.getByRole('tab', { name: '全部 8' })).toBeVisible();
  await expect(centre.getByRole('button', { name: /^E2E budget alert/ })).toHaveCount(0);
});

test('the update pill appears once the release train announces a newer version', async ({
  page,
}) => {
  await signInWithStream(page);
  await expect(page.getByRole('button', { name: '消息' })).toBeVisible();
  // The seeded train's entry is older than this build.
  await expect(page.getByRole('button', { name: /^升级 ads 到/ })).toHaveCount(0);

  await control('PUT', '/release-train', { version: '0.3.0', enforcement: 'recommended' });
  await page.reload();
  await expect(page.getByRole('button', { name: '升级 ads 到 0.3.0' })).toHaveText('可升级 0.3.0');

  await control('PUT', '/release-train', { version: '0.3.0', minVersion: '0.2.0' });
  await page.reload();
  await expect(page.getByRole('button', { name: '升级 ads 到 0.3.0' })).toHaveText(
    '升级必需 0.3.0',
  );
});

test('an uploaded image becomes the avatar', async ({ page }) => {
  await signInWithStream(page);
  await page.getByRole('button', { name: 'Avery Lin' }).click();
  await page.getByRole('menuitem', { name: '更换头像' }).click();
  const dialog = page.getByRole('dialog', { name: '更换头像' });
  await dialog.getByRole('tab', { name: '上传图片' }).click();
  // A one-pixel PNG.
  const png = Buffer.from(
    'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==',
    'base64',
  );
  const chooser = page.waitForEvent('filechooser');
  await dialog.getByRole('button', { name: '点击选择图片 · JPG/PNG ≤2MB' }).click();
  await (await chooser).setFiles({ name: 'me.png', mimeType: 'image/png', buffer: png });
  await dialog.getByRole('button', { name: '保存' }).click();
  await expect(dialog).toBeHidden();
  await expect(page.getByRole('button', { name: 'Avery Lin' }).locator('img')).toHaveAttribute(
    'src',
    new RegExp(`^${SANDBOX_ORIGIN}/api/v1/users/avatars/[0-9a-f]{24}$`),
  );
});
