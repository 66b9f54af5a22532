import { expect, test } from '@playwright/test';
import { openWithPendingLinks } from './host_stand_in';
import { SANDBOX_ORIGIN } from './sandbox';

async function issueTicket(username: string): Promise<string> {
  const response = await fetch(`${SANDBOX_ORIGIN}/__sandbox/handoff-tickets`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ company: 'tavrin-demo', username }),
  });
  if (!response.ok)
    throw new Error(`ticket not issued: ${response.status} ${await response.text()}`);
  return ((await response.json()) as { ticket: string }).ticket;
}

test('a launcher handoff ticket signs the user in without the sign-in screen', async ({ page }) => {
  await openWithPendingLinks(page, { handoffs: [await issueTicket('analyst')] });
  await expect(page.getByRole('tablist', { name: '打开的功能页' }).getByRole('tab')).toHaveText([
    '数据概览',
  ]);
  await expect(page.getByRole('button', { name: 'Jordan Chen' })).toBeVisible();
});

test('a spent handoff ticket changes nothing', async ({ page }) => {
  const ticket = await issueTicket('operator');
  await openWithPendingLinks(page, { handoffs: [ticket] });
  await expect(page.getByRole('tablist', { name: '打开的功能页' })).toBeVisible();
  // Forget the session entirely (a renewal from the kept refresh token would sign in again).
  await page.evaluate(() => {
    sessionStorage.clear();
    localStorage.clear();
  });
  await openWithPendingLinks(page, { handoffs: [ticket] });
  await expect(page.getByRole('button', { name: '登录', exact: true })).toBeVisible();
});
