// Shared by the browser benchmarks: the sandbox service and the Chromium they launch, a static
// file server for a built page, and the main-thread work of a page read from a Chromium trace.
import { spawn } from 'node:child_process';
import { createReadStream } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, sep } from 'node:path';

export const launchArgs = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];
export const traceCategories = [
  'devtools.timeline',
  'disabled-by-default-devtools.timeline',
  'toplevel',
];

const mimeTypes = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.json': 'application/json',
  '.png': 'image/png',
  '.woff2': 'font/woff2',
};

export function serve(root, port = 0) {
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
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve(server)));
}

const taskNames = new Set(['RunTask', 'ThreadControllerImpl::RunTask']);
// Rendering phases inside the tasks; what is left of a task is script.
export const phaseNames = {
  style: ['UpdateLayoutTree'],
  layout: ['Layout'],
  paint: ['PrePaint', 'Paint', 'Layerize', 'Commit'],
  gc: ['MinorGC', 'MajorGC'],
};

// Work of the page's renderer main thread in one trace: its top-level tasks (nested task events
// are counted once), their thread time, and how much of it went to each rendering phase.
export function mainThreadWork(traceBuffer, pageUrl) {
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
  // Own thread time of every event name inside the tasks (an event's time less its children's).
  // Script calls are told apart by the function called, events by their type.
  const nameOf = (event) =>
    event.name === 'FunctionCall'
      ? `FunctionCall(${event.args?.data?.functionName || '?'})`
      : event.name === 'EventDispatch'
        ? `EventDispatch(${event.args?.data?.type || '?'})`
        : event.name;
  const selfByName = {};
  const nested = ours
    .filter((event) => event.dur !== undefined)
    .sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const open = [];
  for (const event of nested) {
    while (open.length && open[open.length - 1].ts + open[open.length - 1].dur <= event.ts)
      open.pop();
    const ms = (event.tdur ?? event.dur) / 1000;
    selfByName[nameOf(event)] = (selfByName[nameOf(event)] ?? 0) + ms;
    if (open.length) selfByName[nameOf(open[open.length - 1])] -= ms;
    open.push(event);
  }
  const phases = {};
  for (const [phase, names] of Object.entries(phaseNames)) {
    phases[phase] =
      ours
        .filter((event) => names.includes(event.name))
        .reduce((sum, event) => sum + (event.tdur ?? event.dur ?? 0), 0) / 1000;
  }
  return { cpuMs: cpu / 1000, wallMs: wall / 1000, longestMs: longest / 1000, phases, selfByName };
}

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
export const max = (values) => Math.max(...values);

/**
 * Installed in a page before it loads: `window.benchQuiet(quietMs)` resolves once the document has
 * not changed for `quietMs`, answering the time of its last change.
 */
export function installQuietProbe() {
  let lastChange = performance.now();
  const observe = () =>
    new MutationObserver(() => {
      lastChange = performance.now();
    }).observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', observe);
  else observe();
  window.benchQuiet = (quietMs) =>
    new Promise((resolve) => {
      const check = () => {
        if (performance.now() - lastChange >= quietMs) resolve(lastChange);
        else setTimeout(check, 25);
      };
      setTimeout(check, 25);
    });
}

/** Traces `action` until `settle` answers: the page's main-thread work, plus what `settle` said. */
export async function tracedWork(browser, page, pageUrl, action, settle) {
  await browser.startTracing(page, { categories: traceCategories });
  await action();
  const state = await settle();
  const trace = await browser.stopTracing();
  return { ...mainThreadWork(trace, pageUrl), state };
}

/**
 * Starts the sandbox service on port 4200 with a fresh database at `dbPath` (plus `extraArgs`);
 * answers the child process once it listens.
 */
export function startSandbox(binary, dbPath, extraArgs = [], timeoutMs = 120_000) {
  return new Promise((done, fail) => {
    const child = spawn(binary, ['--port', '4200', '--db', dbPath, '--reset', ...extraArgs], {
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let output = '';
    const timer = setTimeout(() => fail(new Error(`sandbox did not start:\n${output}`)), timeoutMs);
    const watch = (chunk) => {
      output += chunk.toString();
      if (/listening on http:\/\//.test(output)) {
        clearTimeout(timer);
        done(child);
      }
    };
    child.stdout.on('data', watch);
    child.stderr.on('data', watch);
    child.once('exit', (code) => fail(new Error(`sandbox ended (${code}):\n${output}`)));
  });
}
