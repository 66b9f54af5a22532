// Starts a fresh sandbox platform service and serves the built UI for the end-to-end tests;
// the function it returns stops both again.
//   TAVRIN_SANDBOX_BIN  the sandbox executable (default ../build/sandbox/tavrin-sandbox from ui/)
//   TAVRIN_UI_DIST      the built UI to serve (default ui/dist)
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { createServer as createNetServer } from 'node:net';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { SANDBOX_PORT, UI_PORT } from './sandbox';

const UI_DIR = resolve(import.meta.dirname, '..');
// The built UI; TAVRIN_UI_DIST points elsewhere when several builds share this tree.
const DIST_DIR = resolve(UI_DIR, process.env.TAVRIN_UI_DIST ?? 'dist');
const READY_TIMEOUT_MS = 20_000;

const CONTENT_TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.woff2': 'font/woff2',
};

function assertPortFree(port: number, owner: string): Promise<void> {
  return new Promise((done, fail) => {
    const probe = createNetServer();
    probe.once('error', (error: NodeJS.ErrnoException) => {
      fail(
        new Error(
          error.code === 'EADDRINUSE'
            ? `Port ${port} on 127.0.0.1 is already in use; stop what listens there before running the end-to-end tests (it is needed for ${owner}).`
            : `Cannot check port ${port} for ${owner}: ${error.message}`,
        ),
      );
    });
    probe.listen(port, '127.0.0.1', () => probe.close(() => done()));
  });
}

function startSandbox(binary: string): Promise<ChildProcess> {
  return new Promise((done, fail) => {
    const child = spawn(
      binary,
      ['--port', String(SANDBOX_PORT), '--db', ':memory:', '--seed', 'demo', '--enable-control'],
      { stdio: ['ignore', 'pipe', 'pipe'] },
    );
    let output = '';
    let settled = false;
    const settle = (error?: Error) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      if (error) {
        child.kill('SIGTERM');
        fail(error);
      } else {
        done(child);
      }
    };
    const timer = setTimeout(
      () =>
        settle(
          new Error(
            `The sandbox service did not report "listening" within ${READY_TIMEOUT_MS} ms:\n${output}`,
          ),
        ),
      READY_TIMEOUT_MS,
    );
    const watch = (chunk: Buffer) => {
      output += chunk.toString();
      if (/listening on http:\/\//.test(output)) settle();
    };
    child.stdout?.on('data', watch);
    child.stderr?.on('data', watch);
    child.once('error', (error) =>
      settle(new Error(`Cannot start the sandbox service ${binary}: ${error.message}`)),
    );
    child.once('exit', (code, signal) =>
      settle(
        new Error(
          `The sandbox service ended before it was ready (code ${code}, signal ${signal}):\n${output}`,
        ),
      ),
    );
  });
}

// Serves ui/dist as the desktop window's asset table does: "/" is the document, every other
// path must name a file, and anything else is not found. No fallback to the document, so a
// journey that sends the window to an address the host does not serve fails here too.
function serveDist(): Promise<Server> {
  const server = createServer((request, response) => {
    const pathname = decodeURIComponent(new URL(request.url ?? '/', 'http://localhost').pathname);
    const candidate = normalize(join(DIST_DIR, pathname === '/' ? 'index.html' : pathname));
    const inside = candidate.startsWith(DIST_DIR + sep);
    if (!inside || !existsSync(candidate) || !statSync(candidate).isFile()) {
      response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('not found');
      return;
    }
    response.writeHead(200, {
      'Content-Type': CONTENT_TYPES[extname(candidate)] ?? 'application/octet-stream',
      'Cache-Control': 'no-store',
    });
    response.end(readFileSync(candidate));
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(UI_PORT, '127.0.0.1', () => done(server));
  });
}

export default async function globalSetup(): Promise<() => Promise<void>> {
  const binary = resolve(
    UI_DIR,
    process.env.TAVRIN_SANDBOX_BIN ?? '../build/sandbox/tavrin-sandbox',
  );
  if (!existsSync(binary)) {
    throw new Error(
      `The sandbox service binary ${binary} does not exist. Build the C++ tree first, or point TAVRIN_SANDBOX_BIN at it.`,
    );
  }
  if (!existsSync(join(DIST_DIR, 'index.html'))) {
    throw new Error(`The built UI is missing (${DIST_DIR}/index.html); run "npm run build" first.`);
  }
  await assertPortFree(SANDBOX_PORT, 'the sandbox service');
  await assertPortFree(UI_PORT, 'the built UI');
  const sandbox = await startSandbox(binary);
  let server: Server;
  try {
    server = await serveDist();
  } catch (error) {
    sandbox.kill('SIGTERM');
    throw error;
  }
  return async () => {
    await new Promise<void>((done) => server.close(() => done()));
    if (sandbox.exitCode === null && sandbox.signalCode === null) {
      const exited = new Promise<void>((done) => sandbox.once('exit', () => done()));
      sandbox.kill('SIGTERM');
      await Promise.race([exited, new Promise((done) => setTimeout(done, 5_000))]);
      if (sandbox.exitCode === null && sandbox.signalCode === null) sandbox.kill('SIGKILL');
    }
  };
}
