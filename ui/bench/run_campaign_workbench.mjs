// Measures the SP workbench of the real app in headless Chromium against the sandbox service with
// the `large` seed (an account of 10,000 campaigns, 6,000 of them SP, and about 100,000 keywords):
//   - list answer to interactive table: from the end of the campaign list's response to the first
//     moment the table's rows are on screen and the main thread is free again (fresh page each
//     time);
//   - a key typed in the search, a sort by a column, the next page: the renderer main thread's
//     work from the input until the page is quiet (as the resource-table benchmark measures);
//   - the same for the keyword view with every SP keyword of the account.
// Usage, from ui/ after building the UI (ui/dist) and the sandbox:
//   node bench/run_campaign_workbench.mjs
//   SANDBOX_BIN  the sandbox executable (default ../build-release/sandbox/tavrin-sandbox)
//   BENCH_QUICK  1: one list load and the campaign table only
//   BENCH_PROFILE 1: also a script profile by function (with DIST_DIR of an unminified build)
//   BENCH_METRICS 1: the page's work counters instead of traces
//   DIST_DIR     the built UI to serve (default dist)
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
const distDir = resolve(uiDir, process.env.DIST_DIR ?? 'dist');
const api = 'http://127.0.0.1:4200/api/v1';
const pageUrl = 'http://127.0.0.1:4173/';
const quietMs = 150;
// BENCH_QUICK=1: one load and the campaign table only, for trying a change.
const quick = process.env.BENCH_QUICK === '1';
// BENCH_PROFILE=1: also a sampled script profile of the campaign table's interactions (its
// heaviest functions by own time); build the UI unminified for readable names.
const profile = process.env.BENCH_PROFILE === '1';
// BENCH_METRICS=1: the page's work counters instead of traces (script, style, layout, all tasks).
const metricsMode = process.env.BENCH_METRICS === '1';
const loadSamples = quick ? 1 : 5;
const company = 'tavrin-demo';
const password = 'Demo@2026';

async function apiGet(token, path) {
  const response = await fetch(`${api}${path}`, { headers: { Authorization: `Bearer ${token}` } });
  if (!response.ok) throw new Error(`GET ${path}: ${response.status}`);
  return response.json();
}

async function signInToken() {
  const response = await fetch(`${api}/auth/headless-login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({
      companyName: company,
      username: 'operator',
      password,
      productId: 'ads',
    }),
  });
  return (await response.json()).access_token;
}

const shownPanel = (page) => page.locator('[data-tab-panel]:visible');

/** A fresh page of its own browser context, signed in, on the SP workbench, no account chosen. */
async function openWorkbench(browser) {
  const context = await browser.newContext({ viewport: { width: 1600, height: 1000 } });
  const page = await context.newPage();
  await page.addInitScript(installQuietProbe);
  await page.goto(pageUrl);
  page.once('dialog', (dialog) => void dialog.dismiss());
  await page.getByLabel('公司名称').fill(company);
  await page.getByLabel('用户名').fill('operator');
  await page.getByLabel('密码', { exact: true }).fill(password);
  await page.getByRole('button', { name: '登录', exact: true }).click();
  await page
    .getByRole('navigation', { name: 'Tavrin Ads' })
    .getByRole('button', { name: '广告管理' })
    .click();
  await shownPanel(page).getByRole('heading', { name: '商品推广' }).waitFor();
  return page;
}

/**
 * Runs `choose` (which makes the page ask for a list whose URL contains `listPath`) and answers
 * the milliseconds from the end of that response until `rowsShown` is on screen and the main
 * thread has run a task after the next frame.
 */
async function answerToInteractive(page, listPath, choose, rowsShown) {
  const response = page.waitForResponse(
    (r) => r.url().includes(listPath) && r.request().method() === 'GET',
    { timeout: 300_000 },
  );
  await choose();
  await (await response).finished();
  await rowsShown.waitFor({ timeout: 300_000 });
  return page.evaluate((path) => {
    const entries = performance
      .getEntriesByType('resource')
      .filter((entry) => entry.name.includes(path));
    const end = entries[entries.length - 1].responseEnd;
    return new Promise((resolveReady) =>
      requestAnimationFrame(() => setTimeout(() => resolveReady(performance.now() - end), 0)),
    );
  }, listPath);
}

async function chooseAccount(page, accountName) {
  await shownPanel(page).getByRole('combobox', { name: '广告账户' }).click();
  await page.getByRole('option', { name: accountName, exact: true }).click();
}

async function centre(locator) {
  await locator.scrollIntoViewIfNeeded();
  const box = await locator.boundingBox();
  if (!box) throw new Error('benchmark control is not visible');
  return [box.x + box.width / 2, box.y + box.height / 2];
}

function quiet(page) {
  return () => page.evaluate((ms) => window.benchQuiet(ms), quietMs);
}

/**
 * The page's own counters of main-thread work instead of a trace: the same figures without the
 * cost of tracing, to check that tracing does not inflate them.
 */
async function countedWork(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
  const counters = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return Object.fromEntries(metrics.map((metric) => [metric.name, metric.value]));
  };
  return async (action) => {
    const before = await counters();
    await action();
    await quiet(page)();
    const after = await counters();
    const ms = (name) => (after[name] - before[name]) * 1000;
    return {
      cpuMs: ms('TaskDuration'),
      phases: {
        script: ms('ScriptDuration'),
        style: ms('RecalcStyleDuration'),
        layout: ms('LayoutDuration'),
      },
      selfByName: {},
    };
  };
}

/** Search keystrokes, sorts and page turns on the shown table; samples per kind. */
async function interactions(browser, page, { query, sortBy }) {
  const samples = { idle: [], type: [], sort: [], page: [] };
  const panel = shownPanel(page);
  const measure = metricsMode
    ? await countedWork(page)
    : (action) => tracedWork(browser, page, pageUrl, action, quiet(page));
  const search = panel.getByRole('textbox', { name: '搜索' });
  await search.click();
  // A key that changes nothing: the floor of this way of measuring (the driver's input, the
  // probe's polling until quiet), to be read against the other figures.
  for (let i = 0; i < 6; i += 1)
    samples.idle.push(await measure(() => page.keyboard.press('Shift')));
  for (let round = 0; round < 2; round += 1) {
    for (const key of query)
      samples.type.push(await measure(() => page.keyboard.press(key === ' ' ? 'Space' : key)));
    for (let i = 0; i < query.length; i += 1)
      samples.type.push(await measure(() => page.keyboard.press('Backspace')));
  }
  // Controls are found before each measurement: finding them by their names is the test
  // driver's work in the page, not the table's.
  for (let round = 0; round < 2; round += 1) {
    for (const name of sortBy) {
      const [x, y] = await centre(panel.getByRole('button', { name, exact: true }));
      for (let click = 0; click < 3; click += 1)
        samples.sort.push(await measure(() => page.mouse.click(x, y)));
    }
  }
  const next = panel.getByRole('button', { name: '下一页' });
  const firstCell = panel.locator('tbody tr:not([aria-hidden])').first();
  for (let i = 0; i < 10; i += 1) {
    const [x, y] = await centre(next);
    const before = await firstCell.textContent();
    samples.page.push(await measure(() => page.mouse.click(x, y)));
    if ((await firstCell.textContent()) === before) throw new Error('paging did not apply');
  }
  return samples;
}

/**
 * Runs `run` under the script profiler of the page and prints the functions with the most own
 * time (and their callers' share), so the script part of the figures can be read by function.
 */
async function printScriptProfile(page, label, run) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 250 });
  await cdp.send('Profiler.start');
  await run();
  const { profile: result } = await cdp.send('Profiler.stop');
  await cdp.detach();
  const byId = new Map(result.nodes.map((node) => [node.id, node]));
  // Each sample stands for the time until the next one: samples may come late on a busy machine.
  const weight = new Map();
  for (let i = 0; i < result.samples.length; i += 1) {
    const next = result.timeDeltas[i + 1] ?? 0;
    weight.set(result.samples[i], (weight.get(result.samples[i]) ?? 0) + next / 1000);
  }
  const own = new Map();
  let total = 0;
  for (const node of result.nodes) {
    const { functionName, url, lineNumber } = node.callFrame;
    if (['(idle)', '(root)'].includes(functionName)) continue;
    const file = url.split('/').pop() || '';
    const key = `${functionName || '(anonymous)'} ${file}:${lineNumber + 1}`;
    own.set(key, (own.get(key) ?? 0) + (weight.get(node.id) ?? 0));
    total += weight.get(node.id) ?? 0;
  }
  const parentOf = new Map();
  for (const node of result.nodes)
    for (const child of node.children ?? []) parentOf.set(child, node.id);
  const frameKey = (node) => {
    const { functionName, url, lineNumber } = node.callFrame;
    return `${functionName || '(anonymous)'} ${url.split('/').pop() || ''}:${lineNumber + 1}`;
  };
  console.log(`  script profile, ${label}: ${total.toFixed(0)} ms sampled in script`);
  // Time inside each function, its callees included (each function once per stack).
  const inclusive = new Map();
  for (const node of result.nodes) {
    if (!node.hitCount) continue;
    const seenKeys = new Set();
    for (let id = node.id; id !== undefined; id = parentOf.get(id)) {
      const key = frameKey(byId.get(id));
      if (seenKeys.has(key)) continue;
      seenKeys.add(key);
      inclusive.set(key, (inclusive.get(key) ?? 0) + (weight.get(node.id) ?? 0));
    }
  }
  const ownFiles = /(signed_in_workspace|workbench_page|resource_table|campaign)/;
  console.log('    inclusive time of our own functions:');
  for (const [key, ms] of [...inclusive]
    .filter(([key]) => ownFiles.test(key))
    .sort((a, b) => b[1] - a[1])
    .slice(0, 30))
    console.log(`    ${ms.toFixed(1).padStart(8)} ms  ${key}`);
  const top = [...own].sort((a, b) => b[1] - a[1]).slice(0, 25);
  for (const [key, ms] of top) {
    console.log(
      `    ${ms.toFixed(1).padStart(8)} ms  ${((100 * ms) / total).toFixed(1).padStart(5)} %  ${key}`,
    );
    if (ms < total * 0.04) continue;
    // Where the heaviest ones are called from: four frames up, by sampled time.
    const callers = new Map();
    for (const node of result.nodes) {
      if (frameKey(node) !== key || !node.hitCount) continue;
      const chain = [];
      let up = parentOf.get(node.id);
      while (up !== undefined && chain.length < 4) {
        chain.push(frameKey(byId.get(up)));
        up = parentOf.get(up);
      }
      const chainKey = chain.join(' < ');
      callers.set(chainKey, (callers.get(chainKey) ?? 0) + (weight.get(node.id) ?? 0));
    }
    for (const [chain, cms] of [...callers].sort((a, b) => b[1] - a[1]).slice(0, 4))
      console.log(`               ${cms.toFixed(1).padStart(6)} ms  from ${chain}`);
  }
}

function report(label, values, unit = 'ms') {
  console.log(
    `  ${label.padEnd(44)} median ${median(values).toFixed(1).padStart(7)} ${unit}   max ${max(
      values,
    )
      .toFixed(1)
      .padStart(7)} ${unit}   (n=${values.length})`,
  );
}

function reportWork(prefix, samples) {
  const names = {
    idle: 'key that changes nothing',
    type: 'search keystroke',
    sort: 'sort by a column',
    page: 'next page',
  };
  for (const [kind, list] of Object.entries(samples)) {
    report(
      `${prefix} ${names[kind]} (main-thread work)`,
      list.map((s) => s.cpuMs),
    );
    const phases = Object.keys(list[0].phases)
      .map((phase) => `${phase} ${median(list.map((s) => s.phases[phase])).toFixed(1)}`)
      .join(', ');
    console.log(`    of which (medians): ${phases}`);
    if (profile) {
      const sums = {};
      for (const sample of list)
        for (const [name, ms] of Object.entries(sample.selfByName))
          sums[name] = (sums[name] ?? 0) + ms / list.length;
      const top = Object.entries(sums)
        .sort((a, b) => b[1] - a[1])
        .slice(0, 12);
      console.log(
        `    own time by event (means): ${top.map(([n, ms]) => `${n} ${ms.toFixed(1)}`).join(', ')}`,
      );
    }
  }
}

async function main() {
  if (!existsSync(sandboxBin)) throw new Error(`the sandbox ${sandboxBin} is not built`);
  if (!existsSync(join(distDir, 'index.html'))) throw new Error('build the UI first (ui/dist)');
  const work = mkdtempSync(join(tmpdir(), 'workbench-bench-'));
  let sandbox;
  let server;
  let browser;
  try {
    sandbox = await startSandbox(
      sandboxBin,
      join(work, 'sandbox.db'),
      ['--seed', 'large', '--token-ttl', '86400'],
      300_000,
    );
    server = await serve(distDir, 4173);
    const token = await signInToken();
    const accounts = await apiGet(token, '/ads/accounts');
    const counts = await Promise.all(
      accounts.map(async (account) => ({
        account,
        n: (
          await apiGet(
            token,
            `/ads/campaigns?accountId=${account.id}&campaignType=sponsoredProducts&state=archived`,
          )
        ).length,
      })),
    );
    const big = counts.sort((a, b) => b.n - a.n)[0].account;
    // The service fills an account's 90 days of figures on its first read; that is not the page's
    // work, so it happens before anything is measured.
    const warm = Date.now();
    const campaigns = await apiGet(
      token,
      `/ads/campaigns?accountId=${big.id}&campaignType=sponsoredProducts`,
    );
    const keywords = await apiGet(
      token,
      `/ads/keywords?accountId=${big.id}&campaignType=sponsoredProducts&isNegative=false`,
    );
    console.log(
      `campaign workbench: ${big.accountName} (${campaigns.length} SP campaigns, ${keywords.length} SP keywords); service warmed in ${((Date.now() - warm) / 1000).toFixed(0)} s`,
    );

    browser = await chromium.launch({
      executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
      args: launchArgs,
    });
    const campaignRow = (page) =>
      shownPanel(page)
        .getByRole('link', { name: /^SP - / })
        .first();

    const listLoads = [];
    let page;
    for (let i = 0; i < loadSamples; i += 1) {
      await page?.context().close();
      page = await openWorkbench(browser);
      listLoads.push(
        await answerToInteractive(
          page,
          `/ads/campaigns?`,
          () => chooseAccount(page, big.accountName),
          campaignRow(page),
        ),
      );
    }
    const campaignWork = await interactions(browser, page, {
      query: 'auto 12',
      sortBy: ['每日预算', '花费', '名称'],
    });

    if (profile) {
      const panel = shownPanel(page);
      await printScriptProfile(page, 'campaign table keystrokes', async () => {
        for (const key of [...'auto 12', ...Array(7).fill('Backspace')]) {
          await page.keyboard.press(key === ' ' ? 'Space' : key);
          await quiet(page)();
        }
      });
      await printScriptProfile(page, 'campaign table sorts', async () => {
        const [x, y] = await centre(panel.getByRole('button', { name: '花费', exact: true }));
        for (let click = 0; click < 6; click += 1) {
          await page.mouse.click(x, y);
          await quiet(page)();
        }
      });
      await printScriptProfile(page, 'campaign table pages', async () => {
        const [x, y] = await centre(panel.getByRole('button', { name: '下一页' }));
        for (let click = 0; click < 6; click += 1) {
          await page.mouse.click(x, y);
          await quiet(page)();
        }
      });
    }
    if (quick) {
      report(`campaigns: list answer -> interactive table`, listLoads);
      reportWork('campaigns:', campaignWork);
      return;
    }
    const keywordLoads = [];
    for (let i = 0; i < 2; i += 1) {
      await page.context().close();
      page = await openWorkbench(browser);
      await chooseAccount(page, big.accountName);
      await campaignRow(page).waitFor({ timeout: 300_000 });
      const panel = shownPanel(page);
      keywordLoads.push(
        await answerToInteractive(
          page,
          '/ads/keywords?',
          async () => {
            await panel.getByRole('tab', { name: '投放', exact: true }).click();
          },
          panel.getByRole('row').nth(2),
        ),
      );
    }
    const keywordWork = await interactions(browser, page, {
      query: 'pillow',
      sortBy: ['花费', '点击量'],
    });

    console.log('(main-thread work: thread time of the renderer main thread, input until quiet)');
    report(`campaigns: list answer -> interactive table`, listLoads);
    reportWork('campaigns:', campaignWork);
    report(`keywords: list answer -> interactive table`, keywordLoads);
    reportWork('keywords:', keywordWork);
  } finally {
    await browser?.close();
    server?.close();
    sandbox?.kill('SIGTERM');
    rmSync(work, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(
    `campaign workbench benchmark failed: ${error instanceof Error ? error.stack : error}`,
  );
  process.exit(1);
});
