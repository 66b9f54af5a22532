import { renderHook, waitFor } from '@testing-library/react';
import {
  installFakeBridge,
  uninstallFakeBridge,
  type FakeBridge,
} from '../../../testing/fake_bridge';
import {
  BUSINESS_DESTINATION_KEY,
  forgetStartLinks,
  useBusinessLinks,
} from '../business_link_listener';

const LINK = 'tavrin-ads://business?view=overview&shopId=1&from=2026-01-01&to=2026-01-31';
const ROUTE = '/business?view=overview&shopId=1&from=2026-01-01&to=2026-01-31';
const RAISE = ['plugin:window|show', 'plugin:window|unminimize', 'plugin:window|set_focus'];
const OPENED = 'deep-link://new-url';

let host: FakeBridge;

beforeEach(() => {
  host = installFakeBridge();
  forgetStartLinks();
  window.sessionStorage.clear();
});

afterEach(() => uninstallFakeBridge());

const raised = () => host.calls.map((c) => c.command).filter((c) => RAISE.includes(c));

async function listening() {
  await waitFor(() => expect(host.listenerCount(OPENED)).toBe(1));
}

describe('business links arriving while the program runs', () => {
  it('raises the window and opens the route as a tab when signed in', async () => {
    const open = vi.fn();
    renderHook(() => useBusinessLinks({ open, isSignedIn: () => true }));
    await listening();
    host.emit(OPENED, ['tavrin-ads://sso/result?x=1', LINK]);
    expect(open).toHaveBeenCalledWith(ROUTE);
    expect(open).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(raised()).toEqual(RAISE));
  });

  it('keeps the latest route for after sign-in while signed out', async () => {
    const open = vi.fn();
    renderHook(() => useBusinessLinks({ open, isSignedIn: () => false }));
    await listening();
    host.emit(OPENED, ['tavrin-ads://business?view=accounts']);
    host.emit(OPENED, [LINK]);
    expect(open).not.toHaveBeenCalled();
    expect(window.sessionStorage.getItem(BUSINESS_DESTINATION_KEY)).toBe(ROUTE);
  });

  it('drops a malformed link without raising the window', async () => {
    const open = vi.fn();
    renderHook(() => useBusinessLinks({ open, isSignedIn: () => true }));
    await listening();
    host.emit(OPENED, ['tavrin-ads://business/?view=overview']);
    expect(open).not.toHaveBeenCalled();
    expect(raised()).toEqual([]);
  });

  it('leaves links to the workspace while signed in, outside the workspace', async () => {
    renderHook(() => useBusinessLinks({ open: null, isSignedIn: () => true }));
    await listening();
    host.emit(OPENED, [LINK]);
    expect(window.sessionStorage.getItem(BUSINESS_DESTINATION_KEY)).toBeNull();
    expect(raised()).toEqual([]);
  });

  it('stops listening when torn down', async () => {
    const { unmount } = renderHook(() => useBusinessLinks({ open: vi.fn() }));
    await listening();
    unmount();
    expect(host.listenerCount(OPENED)).toBe(0);
  });
});

describe('business links from before the workspace', () => {
  it('opens the kept route once the workspace starts signed in', () => {
    window.sessionStorage.setItem(BUSINESS_DESTINATION_KEY, ROUTE);
    const open = vi.fn();
    renderHook(() => useBusinessLinks({ open, isSignedIn: () => true }));
    expect(open).toHaveBeenCalledWith(ROUTE);
    expect(window.sessionStorage.getItem(BUSINESS_DESTINATION_KEY)).toBeNull();
  });

  it('acts on the start links once per document', async () => {
    host.answerNext('plugin:deep-link|get_current', () => [LINK]);
    host.answerNext('plugin:deep-link|get_current', () => [LINK]);
    const open = vi.fn();
    const first = renderHook(() => useBusinessLinks({ open, isSignedIn: () => true }));
    await waitFor(() => expect(open).toHaveBeenCalledWith(ROUTE));
    first.unmount();
    renderHook(() => useBusinessLinks({ open, isSignedIn: () => true }));
    await listening();
    expect(open).toHaveBeenCalledTimes(1);
  });

  it('keeps a start link while signed out and opens it after sign-in', async () => {
    host.answerNext('plugin:deep-link|get_current', () => [LINK]);
    const keeper = renderHook(() => useBusinessLinks({ open: null, isSignedIn: () => false }));
    await waitFor(() =>
      expect(window.sessionStorage.getItem(BUSINESS_DESTINATION_KEY)).toBe(ROUTE),
    );
    keeper.rerender();
    const open = vi.fn();
    renderHook(() => useBusinessLinks({ open, isSignedIn: () => true }));
    expect(open).toHaveBeenCalledWith(ROUTE);
    expect(open).toHaveBeenCalledTimes(1);
  });
});
