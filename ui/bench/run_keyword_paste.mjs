// Pastes 10,000 keyword lines into the keyword text area in headless Chromium and reports how long
// until the bulk feedback shows, and the longest main-thread task meanwhile (a freeze is a long
// task). A second paste edits the text, as a user fixing a line would.
// Usage, from ui/: node bench/run_keyword_paste.mjs   (prints median figures)
import { createReadStream, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from '@playwright/test';
import { build } from 'vite';

const here = fileURLToPath(new URL('.', import.meta.url));
const runs = Number(process.env.PASTE_RUNS ?? 5);
const mimeTypes = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };

function serve(root) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(root, path === sep || path === '/' ? 'index.html' : path);
    if (!file.startsWith(root)) return void response.writeHead(403).end();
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

const lines = (n, suffix = '') =>
  Array.from(
    { length: n },
    (_, i) =>
      `running shoes ${i}${suffix}\t${['EXACT', 'PHRASE', 'BROAD'][i % 3]}\t0.${(i % 89) + 10}`,
  ).join('\n');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const outDir = mkdtempSync(join(tmpdir(), 'keyword-paste-bench-'));
let server;
let browser;
try {
  await build({
    configFile: join(here, 'vite.config.ts'),
    root: join(here, 'keyword_paste'),
    build: { outDir, emptyOutDir: true },
  });
  server = await serve(outDir);
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
  });
  const figures = { first: [], edit: [] };
  const parse = [];
  for (let run = 0; run < runs; run++) {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForSelector('textarea');
    figures.first.push(
      await page.evaluate(([t, c]) => window.paste(t, c), [lines(10_000), '10000 / 100 targets']),
    );
    figures.edit.push(
      await page.evaluate(
        ([t, c]) => window.paste(t, c),
        [lines(9_999, ' x'), '9999 / 100 targets'],
      ),
    );
    parse.push(await page.evaluate((t) => window.parseMs(t), lines(10_000)));
    await page.close();
  }
  for (const [name, list] of Object.entries(figures)) {
    const feedback = median(list.map((f) => f.feedbackMs)).toFixed(0);
    const longest = median(list.map((f) => f.longestTaskMs)).toFixed(0);
    console.log(
      `keyword paste (${name}, 10,000 lines): feedback ${feedback} ms, longest task ${longest} ms (median of ${runs})`,
    );
  }
  console.log(
    `keyword parse alone (10,000 lines): ${median(parse).toFixed(0)} ms (median of ${runs})`,
  );
} finally {
  await browser?.close();
  server?.close();
  rmSync(outDir, { recursive: true, force: true });
}
