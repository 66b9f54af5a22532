// Starts a fresh demo sandbox on port 4200 for the screenshot scripts.
import { spawn } from 'node:child_process';

export function startSandbox(binary, dbPath) {
  return new Promise((done, fail) => {
    const child = spawn(binary, ['--port', '4200', '--db', dbPath, '--reset'], {
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let output = '';
    const timer = setTimeout(() => fail(new Error(`sandbox did not start:\n${output}`)), 120_000);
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
