import { installFakeBridge, uninstallFakeBridge } from '../../testing/fake_bridge';
import {
  appVersion,
  bringWindowForward,
  hasHostBridge,
  HostUnavailableError,
  invoke,
  listen,
  openExternal,
  startUrls,
} from '..';

afterEach(uninstallFakeBridge);

describe('outside the host', () => {
  it('reports the bridge absent and every operation as unavailable', async () => {
    expect(hasHostBridge()).toBe(false);
    await expect(invoke('read_session_credential')).rejects.toBeInstanceOf(HostUnavailableError);
    expect(listen('tavrin-session-changed', () => {})).toBeTypeOf('function');
    await expect(bringWindowForward()).resolves.toBe(false);
    await expect(startUrls()).resolves.toEqual([]);
    await expect(appVersion()).resolves.toBeNull();
  });

  it('opens external addresses in a new browser tab', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    await expect(openExternal('https://example.test')).resolves.toBe(false);
    expect(open).toHaveBeenCalledWith('https://example.test', '_blank', 'noopener,noreferrer');
  });
});

describe('inside the host', () => {
  it('raises plain-string host errors as Errors with the exact text', async () => {
    installFakeBridge().failNext('clear_session_credential', 'session lock busy');
    await expect(invoke('clear_session_credential')).rejects.toThrow(/^session lock busy$/);
  });

  it('brings the window forward in order and carries on past a refused step', async () => {
    const host = installFakeBridge().failNext('plugin:window|unminimize', 'not allowed');
    await expect(bringWindowForward()).resolves.toBe(false);
    expect(host.calls.map((c) => c.command)).toEqual([
      'plugin:window|show',
      'plugin:window|unminimize',
      'plugin:window|set_focus',
    ]);
  });

  it('opens addresses, reads start URLs and the version through the shell', async () => {
    const host = installFakeBridge()
      .answerNext('plugin:deep-link|get_current', () => ['tavrin-ads://x', 3])
      .answerNext('plugin:app|version', () => '0.1.4');
    await expect(openExternal('mailto:a@b.test')).resolves.toBe(true);
    expect(host.commands('plugin:shell|open')[0].args).toEqual({ path: 'mailto:a@b.test' });
    await expect(startUrls()).resolves.toEqual(['tavrin-ads://x']);
    await expect(appVersion()).resolves.toBe('0.1.4');
  });

  it('delivers events until unlistened, even when unlistened before the bridge confirmed', async () => {
    const host = installFakeBridge();
    const seen: unknown[] = [];
    const early = listen('tavrin-identity-changed', (p) => seen.push(['early', p]));
    early();
    const stop = listen('tavrin-identity-changed', (p) => seen.push(p));
    await Promise.resolve();
    host.emit('tavrin-identity-changed', 'u:1');
    host.emit('tavrin-identity-changed', 'u:2');
    stop();
    host.emit('tavrin-identity-changed', 'u:3');
    expect(seen).toEqual(['u:1', 'u:2']);
    await Promise.resolve();
    expect(host.listenerCount('tavrin-identity-changed')).toBe(0);
  });

  it('also accepts a bridge that hands over the bare payload and a synchronous unlisten', () => {
    const handlers = new Set<(p: unknown) => void>();
    window.__TAVRIN__ = {
      invoke: () => Promise.resolve(null),
      listen: (_event, handler) => {
        handlers.add(handler);
        return () => {
          handlers.delete(handler);
        };
      },
    };
    const seen: unknown[] = [];
    const stop = listen('sso-result', (p) => seen.push(p));
    handlers.forEach((h) => h('ok=1'));
    stop();
    expect(seen).toEqual(['ok=1']);
  });
});
