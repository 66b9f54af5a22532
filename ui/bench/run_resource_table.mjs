// Measures the main-thread work of the resource table with 10,000 loaded rows in headless
// Chromium: typing in the search box, sorting by a column and turning pages. Each interaction is
// traced on its own; its cost is the thread time of the page's renderer main thread from the
// input until the page is quiet again (script, style, layout and paint together), so deferred
// renders count too and a busy machine's waiting for a core does not.
// Usage, from ui/: node bench/run_resource_table.mjs   (prints median figures)
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from '@playwright/test';
import { build } from 'vite';
import { launchArgs, max, median, phaseNames, serve, tracedWork } from './trace_work.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const budgetMs = 50;
const quietMs = 150;
let pageUrl = '';

function measure(browser, page, action) {
  return tracedWork(browser, page, pageUrl, action, () =>
    page.evaluate((quiet) => window.bench.settled(quiet), quietMs),
  );
}

async function centre(locator) {
  await locator.scrollIntoViewIfNeeded();
  const box = await locator.boundingBox();
  if (!box) throw new Error('benchmark control is not visible');
  return [box.x + box.width / 2, box.y + box.height / 2];
}

async function main() {
  const outDir = mkdtempSync(join(tmpdir(), 'resource-table-bench-'));
  let server;
  let browser;
  try {
    await build({ configFile: join(here, 'vite.config.ts'), build: { outDir } });
    server = await serve(outDir);
    browser = await chromium.launch({
      executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
      args: launchArgs,
    });
    const page = await browser.newPage({ viewport: { width: 1600, height: 1000 } });
    pageUrl = `http://127.0.0.1:${server.address().port}/`;
    await page.goto(pageUrl);
    await page.getByRole('table', { name: 'Campaigns' }).waitFor();
    await page.evaluate((quiet) => window.bench.settled(quiet), quietMs);

    const results = {};
    const record = (name, sample) => (results[name] ??= []).push(sample);

    // Idle: what the measuring itself costs with no interaction.
    for (let i = 0; i < 5; i += 1) record('idle', await measure(browser, page, async () => {}));

    // Typing: each key press of a narrowing query, then each Backspace widening it again.
    const search = page.getByRole('textbox', { name: 'Search' });
    await search.click();
    const query = 'shoes campaign 0';
    for (let round = 0; round < 2; round += 1) {
      for (const key of query)
        record(
          'type',
          await measure(browser, page, () => page.keyboard.press(key === ' ' ? 'Space' : key)),
        );
      const narrowed = await page.evaluate((quiet) => window.bench.settled(quiet), quietMs);
      if (!narrowed.firstRow.toLowerCase().includes('shoes'))
        throw new Error(`search did not apply: ${narrowed.firstRow}`);
      for (let i = 0; i < query.length; i += 1)
        record('type', await measure(browser, page, () => page.keyboard.press('Backspace')));
    }

    // Sorting: clicking a header cycles ascending, descending, unsorted.
    for (const name of ['Spend', 'Name', 'ACOS', 'Clicks', 'Spend', 'Name', 'ACOS']) {
      const [x, y] = await centre(page.getByRole('button', { name, exact: true }));
      for (const expected of ['ascending', 'descending', null]) {
        const sample = await measure(browser, page, () => page.mouse.click(x, y));
        if (sample.state.sorted !== expected)
          throw new Error(`sorting did not apply: ${name} ${sample.state.sorted}`);
        record('sort', sample);
      }
    }
    const [sx, sy] = await centre(page.getByRole('button', { name: 'Spend', exact: true }));
    const ascending = await measure(browser, page, () => page.mouse.click(sx, sy));
    record('sort', ascending);

    // Paging: the next-page control, page after page.
    const next = page.getByRole('button', { name: 'Next page' });
    for (let i = 0; i < 12; i += 1) {
      const [nx, ny] = await centre(next);
      const sample = await measure(browser, page, () => page.mouse.click(nx, ny));
      if (sample.state.currentPage !== String(i + 2))
        throw new Error(`paging did not apply: ${sample.state.currentPage}`);
      record('page', sample);
    }

    const labels = {
      idle: 'idle (measuring overhead)',
      type: 'type a key in the search',
      sort: 'sort by a column',
      page: 'turn to the next page',
    };
    let over = false;
    console.log('resource table: 10000 rows, 50 a page; main-thread work per interaction in ms');
    console.log(
      '(thread time of the renderer main thread from input until quiet; medians unless marked)',
    );
    for (const [name, samples] of Object.entries(results)) {
      const cpu = median(samples.map((s) => s.cpuMs));
      const phases = Object.keys(phaseNames)
        .map((phase) => `${phase} ${median(samples.map((s) => s.phases[phase])).toFixed(1)}`)
        .join(', ');
      console.log(
        `  ${labels[name].padEnd(27)} ${cpu.toFixed(1).padStart(6)}  ` +
          `(max ${max(samples.map((s) => s.cpuMs)).toFixed(1)}, wall ${median(samples.map((s) => s.wallMs)).toFixed(1)}, ` +
          `longest task max ${max(samples.map((s) => s.longestMs)).toFixed(1)}; ${phases}; n=${samples.length})`,
      );
      if (name !== 'idle' && cpu >= budgetMs) over = true;
    }
    console.log(`  budget: every median under ${budgetMs} ms: ${over ? 'EXCEEDED' : 'met'}`);
  } finally {
    await browser?.close();
    server?.close();
    rmSync(outDir, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`resource table benchmark failed: ${error instanceof Error ? error.stack : error}`);
  process.exit(1);
});
