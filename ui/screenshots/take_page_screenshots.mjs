// Screenshots of the overview, report, placement, portfolio, automation rule, dayparting, asset library,
// brand store and campaign creation pages against the demo sandbox, in both interface languages and for a euro and a yen account where
// a page is scoped, so texts, money and empty states can be checked by eye.
// Usage, from ui/ after building the UI (ui/dist) and the sandbox:
//   node screenshots/take_page_screenshots.mjs [output folder]   (default test-results/screenshots)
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
const ACCOUNTS = [
  { currency: 'EUR', name: 'Northwind Home DE Ads' },
  { currency: 'JPY', name: 'Cedar Trail Outdoor JP Ads' },
];
// Campaign creation is offered for dollar accounts only.
const CREATION_ACCOUNT = { currency: 'USD', name: 'Northwind Home Ads' };
// Scoped pages by their navigation group and item.
const SCOPED_PAGES = [
  { slug: 'reports-sp', group: 'reports', item: 'reportsSp' },
  { slug: 'placements', group: 'optimization', item: 'placements', pick: (language) => texts(language, 'placement').workbench.campaign },
  { slug: 'portfolios', group: 'campaignMgmt', item: 'portfolios' },
  { slug: 'automation-rules', group: 'automation', item: 'automationRules' },
  { slug: 'dayparting', group: 'automation', item: 'schedule' },
  { slug: 'asset-library', group: 'creativeBrand', item: 'creatives' },
  { slug: 'brand-stores', group: 'creativeBrand', item: 'stores' },
];

const texts = (language, namespace) =>
  JSON.parse(readFileSync(join(uiDir, 'public/locales', language, `${namespace}.json`), 'utf8'));

const shownPanel = (page) => page.locator('[data-tab-panel]:visible');

async function settle(page) {
  await page.waitForLoadState('networkidle').catch(() => {});
  // Loading placeholders go once every answer has arrived.
  await page
    .locator('[data-tab-panel]:visible .mantine-Skeleton-root')
    .first()
    .waitFor({ state: 'detached', timeout: 30_000 })
    .catch(() => {});
  await page.waitForTimeout(800);
}

async function signIn(browser, language) {
  const context = await browser.newContext({ viewport: { width: 1600, height: 1000 } });
  await context.addInitScript((lang) => localStorage.setItem('tavrin_ads_lang', lang), language);
  const page = await context.newPage();
  page.on('dialog', (dialog) => void dialog.dismiss());
  await page.goto(pageUrl);
  // The sign-in screen speaks Chinese whatever the interface language.
  await page.getByLabel('公司名称').fill('tavrin-demo');
  await page.getByLabel('用户名').fill('operator');
  await page.getByLabel('密码', { exact: true }).fill('Demo@2026');
  await page.getByRole('button', { name: '登录', exact: true }).click();
  await page.getByRole('navigation', { name: 'Tavrin Ads' }).waitFor();
  return { context, page };
}

async function openPage(page, language, group, item) {
  const nav = texts(language, 'nav');
  await page
    .getByRole('navigation', { name: 'Tavrin Ads' })
    .getByRole('button', { name: nav.groups[group] })
    .click();
  await page
    .getByRole('complementary', { name: nav.groups[group] })
    .getByRole('button', { name: nav.items[item], exact: true })
    .click();
  await settle(page);
}

async function chooseAccount(page, language, account) {
  const scope = texts(language, 'scope');
  await shownPanel(page).getByRole('combobox', { name: scope.aria.account }).click();
  await page.getByRole('option', { name: account.name, exact: true }).click();
  await settle(page);
}

async function snap(page, name) {
  const file = join(outDir, `${name}.png`);
  await page.screenshot({ path: file, fullPage: true });
  console.log(file);
}

async function shootLanguage(browser, language) {
  const { context, page } = await signIn(browser, language);
  const dashboard = texts(language, 'dashboard');
  const creation = texts(language, 'creation');
  try {
    await settle(page);
    await snap(page, `dashboard-performance-${language}`);
    await shownPanel(page).getByRole('tab', { name: dashboard.monitor.today }).click();
    await settle(page);
    await snap(page, `dashboard-monitor-${language}`);
    for (const target of SCOPED_PAGES) {
      await openPage(page, language, target.group, target.item);
      for (const account of ACCOUNTS) {
        await chooseAccount(page, language, account);
        await snap(page, `${target.slug}-${language}-${account.currency}`);
        if (target.pick) {
          // The page shows figures for one chosen item; the first one will do.
          await shownPanel(page).getByRole('combobox', { name: target.pick(language) }).click();
          await page.getByRole('option').first().click();
          await settle(page);
          await snap(page, `${target.slug}-${language}-${account.currency}-chosen`);
        }
      }
    }
    await openPage(page, language, 'campaignMgmt', 'sp');
    await chooseAccount(page, language, CREATION_ACCOUNT);
    await shownPanel(page).getByRole('button', { name: creation.new }).click();
    await settle(page);
    await snap(page, `creation-step1-${language}`);
    await shownPanel(page).getByLabel(creation.name, { exact: true }).fill('Screenshot');
    const next = shownPanel(page).getByRole('button', { name: creation.next });
    // The second step opens once the first holds a valid entry; the demo's defaults may not.
    if (await next.isEnabled()) {
      await next.click();
      await settle(page);
      await snap(page, `creation-step2-${language}`);
    } else {
      console.log(`creation step 2 not reachable with the defaults (${language})`);
    }
  } catch (error) {
    await snap(page, `failed-${language}`);
    throw error;
  } finally {
    await context.close();
  }
}

async function main() {
  if (!existsSync(sandboxBin)) throw new Error(`the sandbox ${sandboxBin} is not built`);
  if (!existsSync(join(distDir, 'index.html'))) throw new Error('build the UI first (ui/dist)');
  mkdirSync(outDir, { recursive: true });
  const work = mkdtempSync(join(tmpdir(), 'page-shots-'));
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
    for (const language of LANGUAGES) await shootLanguage(browser, language);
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
