// Measures the main-thread work of the resource table with 10,000 loaded rows in headless
// Chromium: typing in the search box, sorting by a column and turning pages. Each interaction is
// traced on its own; its cost is the thread time of the page's renderer main thread from the
// input until the page is quiet again (script, style, layout and paint together), so deferred
// renders count too and a busy machine's waiting for a core does not.
// Usage, from ui/: node bench/run_resource_table.mjs   (prints median figures)
import { createReadStream, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from '@playwright/test';
import { build } from 'vite';

const here = fileURLToPath(new URL('.', import.meta.url));
const budgetMs = 50;
const quietMs = 150;
const launchArgs = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];
const traceCategories = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'toplevel'];

const mimeTypes = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
};

function serve(root) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(root, path === sep || path === '/' ? 'index.html' : path);
    if (!file.startsWith(root)) {
      response.writeHead(403).end();
      return;
    }
    const stream = createReadStream(file);
    stream.on('error', () => response.writeHead(404).end());
    stream.on('open', () => {
      response.writeHead(200, {
        'content-type': mimeTypes[extname(file)] ?? 'application/octet-stream',
      });
      stream.pipe(response);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const taskNames = new Set(['RunTask', 'ThreadControllerImpl::RunTask']);
// Rendering phases inside the tasks; what is left of a task is script.
const phaseNames = {
  style: ['UpdateLayoutTree'],
  layout: ['Layout'],
  paint: ['PrePaint', 'Paint', 'Layerize', 'Commit'],
  gc: ['MinorGC', 'MajorGC'],
};

// Work of the page's renderer main thread in one trace: its top-level tasks (nested task events
// are counted once), their thread time, and how much of it went to each rendering phase.
function mainThreadWork(traceBuffer, pageUrl) {
  const events = JSON.parse(traceBuffer.toString('utf8')).traceEvents ?? [];
  const pagePids = new Set();
  for (const event of events) {
    for (const frame of event.args?.data?.frames ?? []) {
      if (typeof frame.url === 'string' && frame.url.startsWith(pageUrl))
        pagePids.add(frame.processId);
    }
  }
  const threads = new Set();
  for (const event of events) {
    const name = event.ph === 'M' && event.name === 'thread_name' ? event.args?.name : undefined;
    if (name === 'CrRendererMain' && pagePids.has(event.pid))
      threads.add(`${event.pid}:${event.tid}`);
  }
  const ours = events.filter(
    (event) => event.ph === 'X' && threads.has(`${event.pid}:${event.tid}`),
  );
  const tasks = ours.filter((event) => taskNames.has(event.name)).sort((a, b) => a.ts - b.ts);
  let end = -Infinity;
  let wall = 0;
  let cpu = 0;
  let longest = 0;
  for (const task of tasks) {
    const dur = task.dur ?? 0;
    if (task.ts >= end) {
      wall += dur;
      // Thread time leaves out the time the thread waited for a core on a busy machine.
      cpu += task.tdur ?? dur;
      longest = Math.max(longest, dur);
    }
    end = Math.max(end, task.ts + dur);
  }
  const phases = {};
  for (const [phase, names] of Object.entries(phaseNames)) {
    phases[phase] =
      ours
        .filter((event) => names.includes(event.name))
        .reduce((sum, event) => sum + (event.tdur ?? event.dur ?? 0), 0) / 1000;
  }
  return { cpuMs: cpu / 1000, wallMs: wall / 1000, longestMs: longest / 1000, phases };
}

let pageUrl = '';

async function measure(browser, page, action) {
  await browser.startTracing(page, { categories: traceCategories });
  await action();
  const state = await page.evaluate((quiet) => window.bench.settled(quiet), quietMs);
  const trace = await browser.stopTracing();
  return { ...mainThreadWork(trace, pageUrl), state };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const max = (values) => Math.max(...values);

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
