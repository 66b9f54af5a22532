// Measures the SP reports page of the real app in headless Chromium against the sandbox service
// with the demo seed, on the daily search-term report (hundreds of rows):
//   - details answer to interactive table: from the end of a 100-row page's response to the first
//     moment its rows are on screen and the main thread is free again;
//   - the next page and the export of the 100 loaded rows: the renderer main thread's work from
//     the click until the page is quiet (as the resource-table benchmark measures).
// The export of 10,000 rows is measured apart, in Node: npx vitest bench --run src/scope/reports.
// Usage, from ui/ after building the UI (ui/dist) and the sandbox:
//   node bench/run_reports.mjs
//   SANDBOX_BIN  the sandbox executable (default ../build-release/sandbox/tavrin-sandbox)
// Needs ports 4200 and 4173 free. Prints medians and maxima.
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from '@playwright/test';
import {
  installQuietProbe,
  launchArgs,
  max,
  median,
  serve,
  startSandbox,
  tracedWork,
} from './trace_work.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const uiDir = resolve(here, '..');
const sandboxBin = resolve(
  uiDir,
  process.env.SANDBOX_BIN ?? '../build-release/sandbox/tavrin-sandbox',
);
const distDir = resolve(uiDir, 'dist');
const pageUrl = 'http://127.0.0.1:4173/';
const quietMs = 150;
const pages = 8;

const shownPanel = (page) => page.locator('[data-tab-panel]:visible');

/** Signs in and opens the SP reports of the demo's US account on the daily search terms. */
async function openReports(browser) {
  const context = await browser.newContext({
    viewport: { width: 1600, height: 1000 },
    acceptDownloads: true,
  });
  const page = await context.newPage();
  await page.addInitScript(installQuietProbe);
  await page.goto(pageUrl);
  page.once('dialog', (dialog) => void dialog.dismiss());
  await page.getByLabel('公司名称').fill('tavrin-demo');
  await page.getByLabel('用户名').fill('operator');
  await page.getByLabel('密码', { exact: true }).fill('Demo@2026');
  await page.getByRole('button', { name: '登录', exact: true }).click();
  await page
    .getByRole('navigation', { name: 'Tavrin Ads' })
    .getByRole('button', { name: '数据与复盘' })
    .click();
  const panel = shownPanel(page);
  await panel.getByRole('heading', { name: 'SP 广告报表' }).waitFor();
  await panel.getByRole('combobox', { name: '广告账户' }).click();
  await page.getByRole('option', { name: 'Northwind Home Ads', exact: true }).click();
  await panel.getByRole('table', { name: '报表明细' }).waitFor({ timeout: 120_000 });
  await panel.getByRole('combobox', { name: '报表类型' }).click();
  await page.getByRole('option', { name: 'SP · 搜索词', exact: true }).click();
  await panel.getByRole('button', { name: '导出已加载的 100 行' }).waitFor({ timeout: 120_000 });
  return page;
}

/** Milliseconds from the end of the next details response until its rows show and the page idles. */
async function answerToInteractive(page, click, pageNumber) {
  const response = page.waitForResponse(
    (r) => r.url().includes('/ads/reports?') && r.request().method() === 'GET',
  );
  await click();
  await (await response).finished();
  const panel = shownPanel(page);
  await panel.getByText(`第 ${pageNumber} 页`, { exact: true }).waitFor();
  await panel.getByRole('table', { name: '报表明细' }).locator('tbody tr').first().waitFor();
  return page.evaluate(() => {
    const entries = performance
      .getEntriesByType('resource')
      .filter((entry) => entry.name.includes('/ads/reports?'));
    const end = entries[entries.length - 1].responseEnd;
    return new Promise((ready) =>
      requestAnimationFrame(() => setTimeout(() => ready(performance.now() - end), 0)),
    );
  });
}

async function centre(locator) {
  await locator.scrollIntoViewIfNeeded();
  const box = await locator.boundingBox();
  if (!box) throw new Error('benchmark control is not visible');
  return [box.x + box.width / 2, box.y + box.height / 2];
}

function report(label, values) {
  console.log(
    `  ${label.padEnd(44)} median ${median(values).toFixed(1).padStart(7)} ms   max ${max(values)
      .toFixed(1)
      .padStart(7)} ms   (n=${values.length})`,
  );
}

async function main() {
  if (!existsSync(sandboxBin)) throw new Error(`the sandbox ${sandboxBin} is not built`);
  if (!existsSync(join(distDir, 'index.html'))) throw new Error('build the UI first (ui/dist)');
  const work = mkdtempSync(join(tmpdir(), 'reports-bench-'));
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
    const page = await openReports(browser);
    const panel = shownPanel(page);
    const quiet = () => page.evaluate((ms) => window.benchQuiet(ms), quietMs);
    const next = panel.getByRole('button', { name: '下一页' });
    const exportButton = panel.getByRole('button', { name: /^导出已加载的 \d+ 行$/ });

    const loads = [];
    const turns = [];
    const exports = [];
    for (let i = 0; i < pages && (await next.isEnabled()); i += 1) {
      const [ex, ey] = await centre(exportButton);
      const download = page.waitForEvent('download');
      exports.push(await tracedWork(browser, page, pageUrl, () => page.mouse.click(ex, ey), quiet));
      await (await download).path();
      const [nx, ny] = await centre(next);
      if (i % 2 === 0) {
        loads.push(await answerToInteractive(page, () => page.mouse.click(nx, ny), i + 2));
        await quiet();
      } else {
        turns.push(await tracedWork(browser, page, pageUrl, () => page.mouse.click(nx, ny), quiet));
      }
    }
    console.log('SP reports, daily search terms, 100 rows a page');
    console.log('(main-thread work: thread time of the renderer main thread, input until quiet)');
    report('details answer -> interactive page', loads);
    report(
      'next page (main-thread work)',
      turns.map((s) => s.cpuMs),
    );
    report(
      'export 100 loaded rows (main-thread work)',
      exports.map((s) => s.cpuMs),
    );
  } finally {
    await browser?.close();
    server?.close();
    sandbox?.kill('SIGTERM');
    rmSync(work, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`reports benchmark failed: ${error instanceof Error ? error.stack : error}`);
  process.exit(1);
});
