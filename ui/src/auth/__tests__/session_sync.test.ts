import { HttpResponse } from 'msw';
import type { Mock } from 'vitest';
import { FakeBridge, installFakeBridge, uninstallFakeBridge } from '../../testing/fake_bridge';
import { logoutHandler, refreshAnswer, refreshHandler } from '../../testing/handlers/auth';
import { server } from '../../testing/msw_server';
import { makeAccessToken, makeRecord } from '../../testing/tokens';
import { AUTH_MESSAGES, TokenStore, type TokenRecord } from '..';

const API = 'https://platform.test/api/v1';
let navigate: Mock<(address: string) => void>;
let host: FakeBridge;

function newStore(): TokenStore {
  navigate = vi.fn();
  return new TokenStore({ apiBase: API, navigate, mockAuth: false });
}

/** A store signed in as `sub` whose record is also what the host holds. */
async function signedIn(sub = 'u1', overrides: Partial<TokenRecord> = {}) {
  const store = newStore();
  const record = makeRecord({ sub, ...overrides });
  await store.store(record);
  return { store, record };
}

beforeEach(() => {
  host = installFakeBridge();
});
afterEach(uninstallFakeBridge);

describe('synchronise', () => {
  it('clears before adopting a host session of another user, so the UI remounts for them', async () => {
    const { store } = await signedIn('alice');
    const bob = makeRecord({ sub: 'bob' });
    host.seed({ ...bob, userKey: 'bob:org-1', idToken: null });
    const changes: Array<[string | null, string | null]> = [];
    store.onUserChanged((next, prev) => changes.push([next, prev]));
    await expect(store.synchronise()).resolves.toBe(true);
    expect(changes).toEqual([
      [null, 'alice:org-1'],
      ['bob:org-1', null],
    ]);
    expect(store.stored()).toEqual(bob);
    expect(host.commands('write_session_credential')).toHaveLength(1); // adopting does not write
  });

  it('fills a host without a session using the all-null guard', async () => {
    const store = newStore();
    await store.store(makeRecord(), { write: 'local-only' });
    await expect(store.synchronise()).resolves.toBe(true);
    expect(host.commands('write_session_credential')[0].args.expectedSession).toEqual({
      accessToken: null,
      refreshToken: null,
      userKey: null,
      updatedAt: null,
    });
  });

  it('follows a sign-out made in another app', async () => {
    const { store } = await signedIn();
    host.session = { ...host.session!, loggedOut: true };
    await expect(store.synchronise()).resolves.toBe(false);
    expect(store.stored()).toBeNull();
  });

  it('renews from the remembered refresh token when neither side has a record', async () => {
    uninstallFakeBridge();
    localStorage.setItem('refresh_token', 'r-old');
    localStorage.setItem('selected_org_id', 'org-1');
    const refresh = refreshHandler(
      [refreshAnswer.ok({ access_token: makeAccessToken({ sub: 'u1' }) })],
      API,
    );
    server.use(refresh.handler);
    const store = newStore();
    await expect(store.synchronise()).resolves.toBe(true);
    expect(refresh.calls).toEqual([{ organizationId: 'org-1', refreshToken: 'r-old' }]);
    expect(store.stored()).toMatchObject({ refreshToken: 'r-old', orgId: 'org-1' });
  });
});

describe('renew', () => {
  const fresh = () =>
    refreshAnswer.ok({
      access_token: makeAccessToken({ sub: 'u1' }, 'new'),
      refresh_token: 'r-new',
    });

  it('makes one request for two simultaneous callers and writes the result with the read guard', async () => {
    const { store } = await signedIn();
    const guardView = host.session!;
    const refresh = refreshHandler([fresh()], API);
    server.use(refresh.handler);
    const [a, b] = await Promise.all([store.renew(), store.renew()]);
    expect(refresh.calls).toHaveLength(1);
    expect(a).toBe(b);
    expect(store.stored()?.refreshToken).toBe('r-new');
    const writes = host.commands('write_session_credential');
    expect(writes.at(-1)!.args.expectedSession).toEqual({
      accessToken: guardView.accessToken,
      refreshToken: guardView.refreshToken,
      userKey: guardView.userKey,
      updatedAt: guardView.updatedAt,
    });
  });

  it('adopts a newer host record of the same user without calling the service', async () => {
    const { store, record } = await signedIn();
    const newer = makeRecord({ expiresAt: record.expiresAt + 60_000 });
    host.seed({ ...newer, userKey: 'u1:org-1' });
    const refresh = refreshHandler([fresh()], API);
    server.use(refresh.handler);
    await expect(store.renew()).resolves.toMatchObject({ refreshToken: newer.refreshToken });
    expect(refresh.calls).toHaveLength(0);
  });

  it('on 401 adopts a newer host record of the same user instead of clearing', async () => {
    const { store, record } = await signedIn();
    const newer = makeRecord({ expiresAt: record.expiresAt + 60_000 });
    server.use(
      refreshHandler(
        [
          () => {
            // Another app renewed first and rotated the refresh token.
            host.seed({ ...newer, userKey: 'u1:org-1' });
            return HttpResponse.json({}, { status: 401 });
          },
        ],
        API,
      ).handler,
    );
    await expect(store.renew()).resolves.toMatchObject({ refreshToken: newer.refreshToken });
    expect(store.stored()?.refreshToken).toBe(newer.refreshToken);
  });

  it('on 401 with nothing to adopt clears the record and the refresh token', async () => {
    const { store } = await signedIn();
    server.use(refreshHandler([refreshAnswer.status(401)], API).handler);
    await expect(store.renew()).rejects.toThrow(AUTH_MESSAGES.expired);
    expect(store.stored()).toBeNull();
    expect(localStorage.getItem('refresh_token')).toBeNull();
  });

  it('on 503 keeps the record and reports the status', async () => {
    const { store, record } = await signedIn();
    server.use(refreshHandler([refreshAnswer.status(503)], API).handler);
    await expect(store.renew()).rejects.toThrow('会话续期暂时失败（HTTP 503），请稍后重试');
    expect(store.stored()).toEqual(record);
  });

  // Storing such an answer would sign the user in with an empty token or an expiry of NaN.
  it.each([
    ['no access token', { refresh_token: 'r2', expires_in: 3600 }],
    ['an empty access token', { access_token: '', expires_in: 3600 }],
    ['no expiry', { access_token: makeAccessToken({ sub: 'u1' }) }],
    [
      'an expiry that is no number',
      { access_token: makeAccessToken({ sub: 'u1' }), expires_in: 'soon' },
    ],
    ['an expiry of zero', { access_token: makeAccessToken({ sub: 'u1' }), expires_in: 0 }],
  ])('counts an answer with %s as a failed renewal', async (_name, answer) => {
    const { store, record } = await signedIn();
    const writes = host.commands('write_session_credential').length;
    server.use(refreshHandler([() => HttpResponse.json(answer)], API).handler);
    await expect(store.renew()).rejects.toThrow(AUTH_MESSAGES.incompleteRenewal);
    expect(store.stored()).toEqual(record);
    expect(host.commands('write_session_credential')).toHaveLength(writes);
  });

  it('a sign-out during the renewal wins: the late answer is dropped', async () => {
    const { store } = await signedIn();
    server.use(logoutHandler(API).handler);
    let signOut: Promise<void> | undefined;
    server.use(
      refreshHandler(
        [
          async () => {
            signOut = store.signOut();
            await signOut;
            return fresh()();
          },
        ],
        API,
      ).handler,
    );
    await expect(store.renew()).rejects.toThrow(AUTH_MESSAGES.staleResponse);
    expect(store.stored()).toBeNull();
    expect(host.session?.loggedOut).toBe(true);
    expect(navigate).toHaveBeenCalledWith('/');
  });

  it('drops a stale answer when another sign-in stored a record meanwhile', async () => {
    const { store } = await signedIn();
    const other = makeRecord();
    server.use(
      refreshHandler(
        [
          () => {
            void store.store(other, { write: 'local-only' });
            return fresh()();
          },
        ],
        API,
      ).handler,
    );
    await expect(store.renew()).rejects.toThrow(AUTH_MESSAGES.staleResponse);
    expect(store.stored()).toEqual(other);
  });

  it('clears with "session changed" when the host holds another user', async () => {
    const { store } = await signedIn('alice');
    host.seed({ ...makeRecord({ sub: 'bob' }), userKey: 'bob:org-1' });
    await expect(store.renew()).rejects.toThrow('session changed');
    expect(store.stored()).toBeNull();
  });

  it('adopts what another app wrote when the guarded write is refused', async () => {
    const { store } = await signedIn();
    const theirs = makeRecord({ expiresAt: Date.now() + 7_200_000 });
    server.use(
      refreshHandler(
        [
          () => {
            host.seed({ ...theirs, userKey: 'u1:org-1' });
            return fresh()();
          },
        ],
        API,
      ).handler,
    );
    await expect(store.renew()).rejects.toThrow('session changed');
    expect(store.stored()).toMatchObject({ refreshToken: theirs.refreshToken });
  });
});

describe('sign-out', () => {
  it('clears the host, then local state, tells the service and goes to the destination', async () => {
    const { store } = await signedIn();
    const logout = logoutHandler(API);
    server.use(logout.handler);
    const afterClear = vi.fn();
    await store.signOut({ destination: '/', afterClear });
    expect(host.session?.loggedOut).toBe(true);
    expect(store.stored()).toBeNull();
    expect(afterClear).toHaveBeenCalled();
    expect(logout.count()).toBe(1);
    expect(navigate).toHaveBeenCalledWith('/');
  });

  it('fails before clearing anything local when the host refuses', async () => {
    const { store, record } = await signedIn();
    host.failNext('clear_session_credential', 'session io: denied');
    await expect(store.signOut()).rejects.toThrow('session io: denied');
    expect(store.stored()).toEqual(record);
    expect(navigate).not.toHaveBeenCalled();
  });
});
