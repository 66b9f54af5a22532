// Where the end-to-end tests find the sandbox service and its demo data.
import type { Page } from '@playwright/test';

export const SANDBOX_PORT = 4200;
export const UI_PORT = 4173;
export const SANDBOX_ORIGIN = `http://127.0.0.1:${SANDBOX_PORT}`;

export const DEMO_COMPANY = 'tavrin-demo';
export const DEMO_PASSWORD = 'Demo@2026';

/** Puts the sandbox back to its seeded state, so every test starts alike. */
export async function resetSandbox(): Promise<void> {
  const response = await fetch(`${SANDBOX_ORIGIN}/__sandbox/reset`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: '{}',
  });
  if (!response.ok)
    throw new Error(`sandbox reset failed: ${response.status} ${await response.text()}`);
}

/** Signs in on the sign-in screen and declines to save the password. */
export async function signIn(page: Page, username: string, company = DEMO_COMPANY): Promise<void> {
  page.once('dialog', (dialog) => void dialog.dismiss());
  await page.getByLabel('公司名称').fill(company);
  await page.getByLabel('用户名').fill(username);
  await page.getByLabel('密码', { exact: true }).fill(DEMO_PASSWORD);
  await page.getByRole('button', { name: '登录', exact: true }).click();
}

/** The next `count` requests of an API path answer `status` (the sandbox's fault injection). */
export async function injectFault(path: string, status: number, count = 1): Promise<void> {
  const response = await fetch(`${SANDBOX_ORIGIN}/__sandbox/faults`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ path, status, count }),
  });
  if (!response.ok)
    throw new Error(`fault not injected: ${response.status} ${await response.text()}`);
}

export async function clearFaults(): Promise<void> {
  await fetch(`${SANDBOX_ORIGIN}/__sandbox/faults`, { method: 'DELETE' });
}
