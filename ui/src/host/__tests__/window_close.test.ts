import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from '../../testing/fake_bridge';
import { closeWindow, holdWindowClose } from '../window_close';

const declarations = (host: FakeBridge) =>
  host
    .commands('plugin:event|emit')
    .filter((c) => c.args.event === 'tavrin-close-guard')
    .map((c) => c.args.payload);

describe('holding the desktop window close', () => {
  afterEach(() => uninstallFakeBridge());

  it('declares the held work once for all holders and asks the latest one', async () => {
    const host = installFakeBridge();
    const asked: string[] = [];
    const releaseFirst = holdWindowClose(() => asked.push('first'));
    const releaseSecond = holdWindowClose(() => asked.push('second'));
    await vi.waitFor(() => expect(host.listenerCount('tavrin-close-requested')).toBe(1));
    expect(declarations(host)).toEqual([{ held: true }]);

    host.emit('tavrin-close-requested');
    releaseSecond();
    releaseSecond(); // a second release changes nothing
    host.emit('tavrin-close-requested');
    expect(asked).toEqual(['second', 'first']);
    expect(declarations(host)).toEqual([{ held: true }]);

    releaseFirst();
    expect(declarations(host)).toEqual([{ held: true }, { held: false }]);
    expect(host.listenerCount('tavrin-close-requested')).toBe(0);
  });

  it('closes the window through the granted operation, and does nothing outside the host', async () => {
    expect(holdWindowClose(() => undefined)).toBeTypeOf('function');
    expect(await closeWindow()).toBe(false);

    const host = installFakeBridge();
    expect(await closeWindow()).toBe(true);
    host.failNext('plugin:window|close', 'window main has been destroyed');
    expect(await closeWindow()).toBe(false);
    expect(host.commands('plugin:window|close')).toHaveLength(2);
  });
});
