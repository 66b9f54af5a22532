import { act, render, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { StrictMode } from 'react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { TokenStore } from '../auth';
import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from '../testing/fake_bridge';
import { server } from '../testing/msw_server';
import { makeAccessToken } from '../testing/tokens';
import { LaunchLinkListener } from './launch_link_listener';
import { handOff } from './sign_in_flows';

const API = 'http://platform.test/api/v1';
let host: FakeBridge;

beforeEach(() => {
  host = installFakeBridge();
});
afterEach(() => uninstallFakeBridge());

function mountListener(handoff: (ticket: string) => Promise<boolean> = async () => false) {
  const afterHandoff = vi.fn();
  const router = createMemoryRouter(
    [{ path: '*', element: <LaunchLinkListener handoff={handoff} afterHandoff={afterHandoff} /> }],
    {
      initialEntries: ['/'],
    },
  );
  const view = render(
    <StrictMode>
      <RouterProvider router={router} />
    </StrictMode>,
  );
  return { router, afterHandoff, view };
}

const where = (router: ReturnType<typeof createMemoryRouter>) =>
  `${router.state.location.pathname}${router.state.location.search}`;

describe('launch-link listener', () => {
  it('shows a queued result even when mounted twice in a row, and an empty event as a bare result', async () => {
    host.answerNext('take_pending_sso_results', () => ['', 'ok=0&reason=left']);
    const { router } = mountListener();
    await waitFor(() => expect(where(router)).toBe('/sso/result?ok=0&reason=left'));
    await waitFor(() => expect(host.listenerCount('sso-result')).toBe(1));
    act(() => host.emit('sso-result', ''));
    expect(where(router)).toBe('/sso/result');
  });

  it('consumes queued tickets one at a time and goes home after a successful handoff', async () => {
    host.answerNext('take_pending_launcher_handoffs', () => ['t1', '', 't2']);
    const order: string[] = [];
    let running = 0;
    const { router, afterHandoff } = mountListener(async (ticket) => {
      running += 1;
      expect(running).toBe(1);
      order.push(ticket);
      await new Promise((done) => setTimeout(done, 5));
      running -= 1;
      return ticket === 't2';
    });
    await waitFor(() => expect(afterHandoff).toHaveBeenCalledTimes(1));
    expect(order).toEqual(['t1', 't2']);
    expect(where(router)).toBe('/');
  });
});

describe('handoff', () => {
  const answer = (overrides: Record<string, unknown> = {}) => ({
    access_token: makeAccessToken({ sub: 'u-new' }),
    refresh_token: 'r-new',
    expires_at: Date.now() + 3_600_000,
    org_id: 'org-1',
    scopes: ['launcher:ads:read'],
    ...overrides,
  });

  it.each([
    { name: 'an answer without org_id', body: answer({ org_id: undefined }), hostUser: null },
    {
      name: 'an expiry in the past',
      body: answer({ expires_at: Date.now() - 1000 }),
      hostUser: null,
    },
    {
      name: 'scopes without product access',
      body: answer({ scopes: ['seller:shop:read'] }),
      hostUser: null,
    },
    {
      name: 'a shared session of another user, with nobody to ask',
      body: answer(),
      hostUser: 'u-other:org-1',
    },
  ])('$name changes nothing', async ({ body, hostUser }) => {
    server.use(
      http.post(`${API}/auth/launcher-handoff`, () => HttpResponse.json(body)),
      http.post(`${API}/auth/logout`, () => new HttpResponse(null, { status: 204 })),
    );
    if (hostUser)
      host.seed({
        accessToken: makeAccessToken({ sub: 'u-other' }),
        refreshToken: 'r-o',
        orgId: 'org-1',
        userKey: hostUser,
      });
    const store = new TokenStore({ apiBase: API });
    await expect(handOff(store, 'ticket')).resolves.toBe(false);
    expect(store.stored()).toBeNull();
    expect(host.commands('write_session_credential')).toHaveLength(0);
  });

  it('writes the shared session with the guard of what it read, then stores locally', async () => {
    server.use(http.post(`${API}/auth/launcher-handoff`, () => HttpResponse.json(answer())));
    const seeded = host.seed({
      accessToken: makeAccessToken({ sub: 'u-new' }),
      refreshToken: 'r-old',
      orgId: 'org-1',
      userKey: 'u-new:org-1',
    });
    const store = new TokenStore({ apiBase: API });
    await expect(handOff(store, 'ticket')).resolves.toBe(true);
    const [write] = host.commands('write_session_credential');
    expect(write.args.expectedSession).toEqual({
      accessToken: seeded.accessToken,
      refreshToken: 'r-old',
      userKey: 'u-new:org-1',
      updatedAt: seeded.updatedAt,
    });
    expect(store.stored()?.refreshToken).toBe('r-new');
  });
});
