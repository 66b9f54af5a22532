// Screenshots of the SP campaign workbench against the demo sandbox, in both interface languages,
// for a euro and a yen account, so money and dates can be checked by eye in every combination.
// Usage, from ui/ after building the UI (ui/dist) and the sandbox:
//   node screenshots/take_workbench_screenshots.mjs [output folder]   (default test-results/screenshots)
//   SANDBOX_BIN  the sandbox executable (default ../build/sandbox/tavrin-sandbox)
// Needs ports 4200 and 4173 free.
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from '@playwright/test';
import { launchArgs, serve } from '../bench/trace_work.mjs';
import { startSandbox } from './sandbox_process.mjs';

const uiDir = resolve(fileURLToPath(new URL('.', import.meta.url)), '..');
const sandboxBin = resolve(uiDir, process.env.SANDBOX_BIN ?? '../build/sandbox/tavrin-sandbox');
const distDir = resolve(uiDir, 'dist');
const outDir = resolve(uiDir, process.argv[2] ?? 'test-results/screenshots');
const pageUrl = 'http://127.0.0.1:4173/';
const LANGUAGES = ['zh-CN', 'en-US'];
// Demo accounts by the currency of their marketplace.
const ACCOUNTS = [
  { currency: 'EUR', name: 'Northwind Home DE Ads' },
  { currency: 'JPY', name: 'Cedar Trail Outdoor JP Ads' },
];

const texts = (language, namespace) =>
  JSON.parse(readFileSync(join(uiDir, 'public/locales', language, `${namespace}.json`), 'utf8'));

const shownPanel = (page) => page.locator('[data-tab-panel]:visible');

async function shoot(browser, language, account) {
  const nav = texts(language, 'nav');
  const scope = texts(language, 'scope');
  const context = await browser.newContext({ viewport: { width: 1600, height: 1000 } });
  await context.addInitScript((lang) => localStorage.setItem('tavrin_ads_lang', lang), language);
  const page = await context.newPage();
  await page.goto(pageUrl);
  page.once('dialog', (dialog) => void dialog.dismiss());
  // The sign-in screen speaks Chinese whatever the interface language.
  await page.getByLabel('公司名称').fill('tavrin-demo');
  await page.getByLabel('用户名').fill('operator');
  await page.getByLabel('密码', { exact: true }).fill('Demo@2026');
  await page.getByRole('button', { name: '登录', exact: true }).click();
  await page
    .getByRole('navigation', { name: 'Tavrin Ads' })
    .getByRole('button', { name: nav.groups.campaignMgmt })
    .click();
  const panel = shownPanel(page);
  await panel.getByRole('combobox', { name: scope.aria.account }).click();
  await page.getByRole('option', { name: account.name, exact: true }).click();
  await panel
    .getByRole('link', { name: /^SP - / })
    .first()
    .waitFor({ timeout: 60_000 });
  await page.waitForTimeout(500);
  const file = join(outDir, `sp-workbench-${language}-${account.currency}.png`);
  await page.screenshot({ path: file, fullPage: true });
  await context.close();
  return file;
}

async function main() {
  if (!existsSync(sandboxBin)) throw new Error(`the sandbox ${sandboxBin} is not built`);
  if (!existsSync(join(distDir, 'index.html'))) throw new Error('build the UI first (ui/dist)');
  mkdirSync(outDir, { recursive: true });
  const work = mkdtempSync(join(tmpdir(), 'workbench-shots-'));
  let sandbox;
  let server;
  let browser;
  try {
    sandbox = await startSandbox(sandboxBin, join(work, 'sandbox.db'));
    server = await serve(distDir, 4173);
    browser = await chromium.launch({
      executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
      args: launchArgs,
    });
    for (const language of LANGUAGES)
      for (const account of ACCOUNTS) console.log(await shoot(browser, language, account));
  } finally {
    await browser?.close();
    server?.close();
    sandbox?.kill('SIGTERM');
    rmSync(work, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`screenshots failed: ${error instanceof Error ? error.stack : error}`);
  process.exit(1);
});
