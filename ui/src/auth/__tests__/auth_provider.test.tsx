import { act, render, renderHook, screen, waitFor } from '@testing-library/react';
import { HttpResponse, http } from 'msw';
import { installFakeBridge, uninstallFakeBridge } from '../../testing/fake_bridge';
import { refreshAnswer, refreshHandler } from '../../testing/handlers/auth';
import { server } from '../../testing/msw_server';
import { makeAccessToken, makeRecord } from '../../testing/tokens';
import { AuthProvider, createPermissionChecker, TokenStore, useAuth, usePermissions } from '..';

const API = 'https://platform.test/api/v1';
const newStore = () => new TokenStore({ apiBase: API, navigate: vi.fn(), mockAuth: false });

function Probe() {
  const auth = useAuth();
  const can = usePermissions();
  return (
    <p>
      {auth.isLoading ? 'loading' : auth.isAuthenticated ? `in:${auth.displayName}` : 'out'}
      {can.has('ads:campaign:read') ? ' can-read' : ''}
    </p>
  );
}

afterEach(uninstallFakeBridge);

describe('AuthProvider', () => {
  it('fails outside the provider with its own message', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => renderHook(() => useAuth())).toThrow(
      'useAuth() must be called inside <AuthProvider>',
    );
  });

  it('adopts the host session at start and follows host changes', async () => {
    const host = installFakeBridge();
    host.seed({ ...makeRecord({ sub: 'alice' }), userKey: 'alice:org-1', idToken: null });
    const store = newStore();
    render(
      <AuthProvider store={store}>
        <Probe />
      </AuthProvider>,
    );
    expect(screen.getByText('loading')).toBeInTheDocument();
    expect(await screen.findByText('in:用户')).toBeInTheDocument();
    host.session = { ...host.session!, loggedOut: true };
    act(() => host.emit('tavrin-session-changed'));
    expect(await screen.findByText('out')).toBeInTheDocument();
  });

  it('signs in with a password, stores the display name and marks the source', async () => {
    const bodies: unknown[] = [];
    server.use(
      http.post(`${API}/auth/headless-login`, async ({ request }) => {
        bodies.push(await request.json());
        return HttpResponse.json({
          access_token: makeAccessToken({ sub: 'bob' }),
          refresh_token: 'r',
          expires_in: 3600,
          org_id: 'o',
          scopes: ['launcher:ads:read', 'ads:campaign:read'],
        });
      }),
    );
    const store = newStore();
    const { result } = renderHook(() => useAuth(), {
      wrapper: ({ children }) => <AuthProvider store={store}>{children}</AuthProvider>,
    });
    await act(() =>
      result.current.login({ companyName: ' Acme ', username: 'bob ', password: ' pw' }),
    );
    expect(bodies).toEqual([
      { companyName: 'Acme', username: 'bob', password: ' pw', productId: 'ads' },
    ]);
    expect(result.current.isAuthenticated).toBe(true);
    expect(result.current.displayName).toBe('Acme · bob');
    expect(sessionStorage.getItem('tavrin_auth_source')).toBe('login');
    expect(createPermissionChecker(store).hasAny('x', 'ads:campaign:read')).toBe(true);
  });

  it.each([
    [
      'the service message',
      () => HttpResponse.json({ message: '密码错误' }, { status: 401 }),
      '密码错误',
    ],
    [
      'the default text',
      () => new HttpResponse('', { status: 500 }),
      '登录失败，请检查公司名称、用户名和密码',
    ],
    [
      'the access message when the scopes lack the product',
      () =>
        HttpResponse.json({
          access_token: makeAccessToken({ sub: 'x' }),
          refresh_token: 'r',
          expires_in: 60,
          org_id: 'o',
          scopes: [],
        }),
      '当前账号未获授权使用此应用，请联系管理员单独授权。',
    ],
  ])('a failed sign-in reports %s and stores nothing', async (_name, answer, message) => {
    server.use(http.post(`${API}/auth/headless-login`, answer));
    const store = newStore();
    const { result } = renderHook(() => useAuth(), {
      wrapper: ({ children }) => <AuthProvider store={store}>{children}</AuthProvider>,
    });
    await act(() =>
      expect(
        result.current.login({ companyName: 'a', username: 'b', password: 'c' }),
      ).rejects.toThrow(message),
    );
    expect(result.current.error).toBe(message);
    expect(store.stored()).toBeNull();
  });
});

describe('permission checker', () => {
  it('allows nothing while signed out, and checks any-of once signed in', async () => {
    const store = newStore();
    expect(createPermissionChecker(store).hasAny('ads:campaign:read')).toBe(false);
    await store.store(makeRecord({ scopes: ['a', 'b'] }), { write: 'local-only' });
    const can = createPermissionChecker(store);
    expect([can.has('a'), can.hasAny('x', 'b'), can.hasAny('x'), can.hasAny()]).toEqual([
      true,
      true,
      false,
      false,
    ]);
    await store.store(makeRecord({ scopes: ['a'], expiresAt: Date.now() - 10_000 }), {
      write: 'local-only',
    });
    expect(createPermissionChecker(store).has('a')).toBe(false);
  });
});

describe('keep-alive', () => {
  afterEach(() => vi.useRealTimers());

  it('renews a record that expires within five minutes on the next minute tick, then leaves it alone', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const refresh = refreshHandler(
      [refreshAnswer.ok({ access_token: makeAccessToken({ sub: 'u1' }), refresh_token: 'r2' })],
      API,
    );
    server.use(refresh.handler);
    const store = newStore();
    await store.store(makeRecord({ expiresAt: Date.now() + 200_000 }), { write: 'local-only' });
    render(
      <AuthProvider store={store}>
        <Probe />
      </AuthProvider>,
    );
    expect(await screen.findByText(/^in:/)).toBeInTheDocument();
    expect(refresh.calls).toHaveLength(0);
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    await waitFor(() => expect(store.stored()?.refreshToken).toBe('r2'));
    expect(refresh.calls).toHaveLength(1);
    // Renewed for an hour: a focus now finds nothing to do.
    act(() => void window.dispatchEvent(new Event('focus')));
    expect(refresh.calls).toHaveLength(1);
  });
});
