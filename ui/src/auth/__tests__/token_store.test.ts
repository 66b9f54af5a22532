import { FakeBridge, installFakeBridge, uninstallFakeBridge } from '../../testing/fake_bridge';
import { makeRecord } from '../../testing/tokens';
import { STORAGE_KEYS, TokenStore, userKeyOf } from '..';

const API = 'https://platform.test/api/v1';
const newStore = () => new TokenStore({ apiBase: API, navigate: vi.fn(), mockAuth: false });

afterEach(() => {
  uninstallFakeBridge();
  vi.useRealTimers();
});

describe('storing and clearing', () => {
  it('keeps the record, its mirrors and the display name, and writes to the host unguarded', async () => {
    const host = installFakeBridge();
    const store = newStore();
    const record = makeRecord({ sub: 'alice', orgId: 'o9' });
    await store.store(record, { displayName: 'Acme · alice' });
    expect(JSON.parse(sessionStorage.getItem(STORAGE_KEYS.tokens)!)).toEqual(record);
    expect(localStorage.getItem('refresh_token')).toBe(record.refreshToken);
    expect(localStorage.getItem('session_user_key')).toBe('alice:o9');
    expect(localStorage.getItem('selected_org_id')).toBe('o9');
    expect(store.displayName()).toBe('Acme · alice');
    const [write] = host.commands('write_session_credential');
    expect(write.args).toMatchObject({
      userKey: 'alice:o9',
      orgId: 'o9',
      idToken: null,
      updatedBy: 'localhost',
    });
    expect(write.args).not.toHaveProperty('expectedSession');
  });

  it('clears every key and reports the user change; display name falls back to 用户', () => {
    const store = newStore();
    void store.store(makeRecord(), { displayName: 'x' });
    sessionStorage.setItem('tavrin_auth_source', 'login');
    localStorage.setItem('tavrin_avatar_url', 'a.png');
    const changes: Array<[string | null, string | null]> = [];
    store.onUserChanged((next, prev) => changes.push([next, prev]));
    store.clear();
    expect(Object.keys({ ...sessionStorage })).toEqual([]);
    expect(Object.keys({ ...localStorage })).toEqual([]);
    expect(store.displayName()).toBe('用户');
    expect(changes).toEqual([[null, 'u1:org-1']]);
  });

  it('calls every handler even when one throws, and logs it with the [auth] prefix', () => {
    const store = newStore();
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const seen: string[] = [];
    store.onTokensChanged(() => {
      throw new Error('boom');
    });
    store.onTokensChanged(() => seen.push('tokens'));
    store.onUserChanged(() => {
      throw new Error('boom');
    });
    store.onUserChanged(() => seen.push('user'));
    void store.store(makeRecord());
    void store.store(makeRecord()); // same user: no user change the second time
    expect(seen).toEqual(['tokens', 'user', 'tokens']);
    expect(warn.mock.calls.map((c) => c[0])).toEqual([
      '[auth] onTokensChanged handler error:',
      '[auth] onUserChanged handler error:',
      '[auth] onTokensChanged handler error:',
    ]);
  });

  it.each([
    ['20 s past expiry is current but not authenticated', -20_000, true, false],
    ['40 s past expiry is not current', -40_000, false, false],
    ['in the future is both', 60_000, true, true],
  ])('a record %s', (_name, offset, current, authenticated) => {
    const store = newStore();
    void store.store(makeRecord({ expiresAt: Date.now() + offset }), { write: 'local-only' });
    expect(store.current() !== null).toBe(current);
    expect(store.accessToken() !== null).toBe(current);
    expect(store.isAuthenticated()).toBe(authenticated);
  });

  it('reads scopes from the record, else from the token', () => {
    const store = newStore();
    const record = makeRecord();
    void store.store({ ...record, scopes: undefined }, { write: 'local-only' });
    expect(store.scopes()).toEqual(['ads:campaign:read']);
    expect(userKeyOf('not-a-token', 'o')).toBe(':o');
  });

  it('treats a storage that fails the probe as absent, without crashing', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('quota', 'QuotaExceededError');
    });
    const store = newStore();
    void store.store(makeRecord(), { write: 'local-only' });
    expect(store.stored()).toBeNull();
    expect(store.isAuthenticated()).toBe(false);
  });
});

describe('host writes', () => {
  let host: FakeBridge;
  beforeEach(() => {
    host = installFakeBridge();
  });

  it('run in order, and a read waits for the writes issued before it', async () => {
    const store = newStore();
    host.hold('write_session_credential');
    const first = store.store(makeRecord());
    const second = store.store(makeRecord());
    const read = store.readHostView();
    await Promise.resolve();
    await Promise.resolve();
    expect(host.calls.map((c) => c.command)).toEqual(['write_session_credential']);
    host.release('write_session_credential');
    await Promise.all([first, second]);
    const view = await read;
    expect(host.calls.map((c) => c.command)).toEqual([
      'write_session_credential',
      'write_session_credential',
      'read_session_credential',
    ]);
    expect(view?.refreshToken).toBe(store.stored()?.refreshToken);
  });

  it.each([
    ['busy twice succeeds on the third attempt', 2, 'resolves'],
    ['busy three times fails after the two waits', 3, 'rejects'],
  ])('"session lock busy" %s', async (_name, busy, outcome) => {
    vi.useFakeTimers();
    host.failNext('write_session_credential', 'session lock busy', busy);
    const write = newStore().store(makeRecord());
    const settled = vi.fn();
    write.then(settled, settled);
    await vi.advanceTimersByTimeAsync(99);
    expect(host.commands('write_session_credential')).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(host.commands('write_session_credential')).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(199);
    expect(settled).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(host.commands('write_session_credential')).toHaveLength(3);
    if (outcome === 'resolves') await expect(write).resolves.toBeUndefined();
    else await expect(write).rejects.toThrow('session lock busy');
  });

  it('counts an unknown command as success, and fails at once on other errors', async () => {
    host.withoutCommand('write_session_credential');
    await expect(newStore().store(makeRecord())).resolves.toBeUndefined();
    uninstallFakeBridge();
    host = installFakeBridge().failNext('write_session_credential', 'session io: disk full');
    await expect(newStore().store(makeRecord())).rejects.toThrow('session io: disk full');
    expect(host.commands('write_session_credential')).toHaveLength(1);
  });

  // A sign-in reaches the handlers (and so rebuilds the UI) only once the host holds it: a
  // failed write changes nothing the sign-in screen could lose.
  it.each([
    ['another user was signed in', makeRecord({ sub: 'old' })],
    ['nobody was signed in', null],
  ])('stores no sign-in whose host write fails, when %s', async (_name, before) => {
    const store = newStore();
    if (before) await store.store(before, { displayName: 'Old' });
    sessionStorage.setItem('tavrin_auth_source', 'login');
    const tokens = vi.fn();
    const users = vi.fn();
    store.onTokensChanged(tokens);
    store.onUserChanged(users);
    host.failNext('write_session_credential', 'session io: disk full');
    await expect(store.storeAfterHostWrite(makeRecord({ sub: 'new' }), 'New')).rejects.toThrow(
      'session io: disk full',
    );
    expect(store.stored()).toEqual(before);
    expect(store.displayName()).toBe(before ? 'Old' : '用户');
    expect(sessionStorage.getItem('tavrin_auth_source')).toBe('login');
    expect(tokens).not.toHaveBeenCalled();
    expect(users).not.toHaveBeenCalled();
  });

  it('stores a sign-in after its host write, and drops it when a sign-out came first', async () => {
    const store = newStore();
    const record = makeRecord({ sub: 'new' });
    const users = vi.fn();
    store.onUserChanged(users);
    host.hold('write_session_credential');
    const signIn = store.storeAfterHostWrite(record, 'New');
    await Promise.resolve();
    expect(users).not.toHaveBeenCalled();
    host.release('write_session_credential');
    await signIn;
    expect(store.stored()).toEqual(record);
    expect(store.displayName()).toBe('New');
    expect(users).toHaveBeenCalledTimes(1);

    host.hold('write_session_credential');
    const late = store.storeAfterHostWrite(makeRecord({ sub: 'late' }), 'Late');
    store.clear();
    host.release('write_session_credential');
    await expect(late).rejects.toThrow('session changed');
    expect(store.stored()).toBeNull();
  });
});
