// Measures the way into the app in headless Chromium against the sandbox service with the demo
// seed: from pressing "Sign in" on the sign-in page to the dashboard painted with its figures (the
// first currency group's spend tile shows an amount, then a frame is drawn). A fresh browser
// context each time, so nothing is cached between samples but the browser itself.
// Usage, from ui/ after building the UI (ui/dist) and the sandbox:
//   node bench/run_dashboard.mjs
//   SANDBOX_BIN  the sandbox executable (default ../build-release/sandbox/tavrin-sandbox)
//   BENCH_SAMPLES  how many sign-ins (default 7)
// Needs ports 4200 and 4173 free. Prints the median and the extremes, and the overview request's
// share of them.
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from '@playwright/test';
import { launchArgs, max, median, serve, startSandbox } from './trace_work.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const uiDir = resolve(here, '..');
const sandboxBin = resolve(
  uiDir,
  process.env.SANDBOX_BIN ?? '../build-release/sandbox/tavrin-sandbox',
);
const distDir = resolve(uiDir, 'dist');
const pageUrl = 'http://127.0.0.1:4173/';
const samples = Number(process.env.BENCH_SAMPLES ?? 7);

/**
 * Milliseconds from the sign-in press to the painted dashboard, in a fresh context, and how long
 * the overview request itself took.
 */
async function signInToDashboard(browser) {
  const context = await browser.newContext({ viewport: { width: 1600, height: 1000 } });
  try {
    const page = await context.newPage();
    await page.goto(pageUrl);
    page.once('dialog', (dialog) => void dialog.dismiss());
    await page.getByLabel('公司名称').fill('tavrin-demo');
    await page.getByLabel('用户名').fill('operator');
    await page.getByLabel('密码', { exact: true }).fill('Demo@2026');
    const signIn = page.getByRole('button', { name: '登录', exact: true });
    await signIn.waitFor();
    const pressed = await page.evaluate(() => [performance.timeOrigin, performance.now()]);
    await signIn.click();
    const spend = page.locator('[data-currency-group] [data-metric="spend"] [data-value]').first();
    await spend.filter({ hasText: /\d/ }).waitFor({ timeout: 120_000 });
    const painted = await page.evaluate(
      () =>
        new Promise((done) =>
          requestAnimationFrame(() =>
            setTimeout(() => {
              const overview = performance
                .getEntriesByType('resource')
                .filter((entry) => entry.name.includes('/ads/reports/overview'))
                .at(-1);
              done([performance.timeOrigin, performance.now(), overview?.duration ?? NaN]);
            }, 0),
          ),
        ),
    );
    // Instants of two documents are compared through their origins.
    return { total: painted[0] + painted[1] - (pressed[0] + pressed[1]), overview: painted[2] };
  } finally {
    await context.close();
  }
}

async function main() {
  if (!existsSync(sandboxBin)) throw new Error(`the sandbox ${sandboxBin} is not built`);
  if (!existsSync(join(distDir, 'index.html'))) throw new Error('build the UI first (ui/dist)');
  const work = mkdtempSync(join(tmpdir(), 'dashboard-bench-'));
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
    // One sign-in first warms the browser's own start-up, which is not the app's.
    await signInToDashboard(browser);
    const runs = [];
    for (let i = 0; i < samples; i += 1) runs.push(await signInToDashboard(browser));
    const line = (label, values) =>
      console.log(
        `  ${label.padEnd(44)} median ${median(values).toFixed(0).padStart(6)} ms   ` +
          `min ${Math.min(...values)
            .toFixed(0)
            .padStart(6)} ms   ` +
          `max ${max(values).toFixed(0).padStart(6)} ms   (n=${values.length})`,
      );
    line(
      'sign-in to painted dashboard (demo seed)',
      runs.map((run) => run.total),
    );
    line(
      '  of which the overview request',
      runs.map((run) => run.overview).filter(Number.isFinite),
    );
  } finally {
    await browser?.close();
    server?.close();
    sandbox?.kill('SIGTERM');
    rmSync(work, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
