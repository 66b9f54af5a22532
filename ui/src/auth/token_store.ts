import { API_BASE, MOCK_AUTH } from '../api';
import { hasHostBridge, hostErrorText } from '../host';
import { PRODUCT_ID } from './access';
import {
  EMPTY_GUARD,
  guardOf,
  HostSessionChannel,
  viewUserKey,
  type HostSessionView,
  type SessionWriteGuard,
} from './host_session';
import { AUTH_MESSAGES } from './messages';
import {
  DEFAULT_DISPLAY_NAME,
  isAuthenticatedRecord,
  isCurrent,
  parseTokenRecord,
  recordScopes,
  recordUserKey,
  STORAGE_KEYS,
  type TokenRecord,
} from './token_record';
import { readItem, removeItem, writeItem } from './web_storage';

export type TokenHandler = (record: TokenRecord | null) => void;
export type UserHandler = (next: string | null, previous: string | null) => void;

export type HostWrite = 'write-to-host' | 'local-only';

export interface StoreOptions {
  displayName?: string;
  write?: HostWrite;
}

/**
 * Where a sign-out sends the window: the document itself, which starts on the sign-in screen.
 * The desktop window serves only its own files, so an address like "/login" would leave it blank.
 */
export const SIGN_IN_ADDRESS = '/';

export interface SignOutOptions {
  /** Address loaded afterwards; the sign-in screen's by default, none for null. */
  destination?: string | null;
  afterClear?: () => void;
}

export interface TokenStoreOptions {
  apiBase?: string;
  productId?: string;
  mockAuth?: boolean;
  /** Loads an address in the window (sign-out). */
  navigate?: (address: string) => void;
}

/** A renewal counts as done without the service when the adopted record lasts this much longer. */
const ADOPT_VALID_MS = 30_000;
/** Keep-alive renews records that expire within this time. */
export const RENEW_AHEAD_MS = 300_000;
export const KEEP_ALIVE_INTERVAL_MS = 60_000;

interface RefreshAnswer {
  access_token?: unknown;
  refresh_token?: unknown;
  id_token?: unknown;
  expires_in?: unknown;
  org_id?: unknown;
  scopes?: unknown;
}

const str = (v: unknown): string => (typeof v === 'string' ? v : '');

/** Only a record the host can keep is written there. */
const isComplete = (record: TokenRecord): boolean =>
  record.accessToken !== '' && record.refreshToken !== '' && Number.isFinite(record.expiresAt);

function recordFromView(view: HostSessionView, keepIdToken = ''): TokenRecord {
  return {
    accessToken: view.accessToken,
    refreshToken: view.refreshToken,
    idToken: view.idToken ? view.idToken : keepIdToken,
    expiresAt: view.expiresAt,
    orgId: view.orgId ?? '',
    scopes: Array.isArray(view.scopes) ? view.scopes : [],
  };
}

function sameRecord(a: TokenRecord | null, b: TokenRecord): boolean {
  return (
    a !== null &&
    a.accessToken === b.accessToken &&
    a.refreshToken === b.refreshToken &&
    a.orgId === b.orgId &&
    a.expiresAt === b.expiresAt &&
    (a.idToken ?? '') === (b.idToken ?? '') &&
    JSON.stringify(a.scopes) === JSON.stringify(b.scopes)
  );
}

/**
 * The signed-in user's tokens: web storage, change notifications, the shared session of the
 * desktop host, renewal and sign-out. Every asynchronous step notes the session epoch and drops
 * its result when the epoch moved meanwhile, so the latest local act always wins.
 */
export class TokenStore {
  readonly apiBase: string;
  readonly productId: string;
  readonly mockAuth: boolean;
  private readonly m_navigate: (address: string) => void;
  private readonly m_host = new HostSessionChannel();
  private readonly m_tokenHandlers = new Set<TokenHandler>();
  private readonly m_userHandlers = new Set<UserHandler>();
  private readonly m_renewals = new Map<string, Promise<TokenRecord>>();
  private m_epoch = 0;

  constructor(options: TokenStoreOptions = {}) {
    this.apiBase = options.apiBase ?? API_BASE;
    this.productId = options.productId ?? PRODUCT_ID;
    this.mockAuth = options.mockAuth ?? MOCK_AUTH;
    this.m_navigate = options.navigate ?? ((address) => window.location.assign(address));
  }

  // ---- reading ------------------------------------------------------------------------------

  get epoch(): number {
    return this.m_epoch;
  }

  /** Moves the epoch (start of a sign-in or handoff) and answers the new value. */
  advanceEpoch(): number {
    this.m_epoch += 1;
    return this.m_epoch;
  }

  stored(): TokenRecord | null {
    return parseTokenRecord(readItem('session', STORAGE_KEYS.tokens));
  }

  current(): TokenRecord | null {
    const record = this.stored();
    return isCurrent(record, Date.now()) ? record : null;
  }

  isAuthenticated(): boolean {
    return isAuthenticatedRecord(this.stored(), Date.now());
  }

  accessToken(): string | null {
    return this.current()?.accessToken ?? null;
  }

  orgId(): string | null {
    const org = this.current()?.orgId;
    return org ? org : null;
  }

  scopes(): string[] {
    return recordScopes(this.current());
  }

  displayName(): string {
    return (
      readItem('session', STORAGE_KEYS.displayName) ??
      readItem('local', STORAGE_KEYS.displayName) ??
      DEFAULT_DISPLAY_NAME
    );
  }

  /** User key of the stored record, else the one remembered from the last store. */
  userKey(): string | null {
    return recordUserKey(this.stored()) ?? readItem('local', STORAGE_KEYS.sessionUserKey);
  }

  /** The most recent host write, so a caller can wait for it. */
  get lastHostWrite(): Promise<void> {
    return this.m_host.lastWrite;
  }

  // ---- notifications ------------------------------------------------------------------------

  onTokensChanged(handler: TokenHandler): () => void {
    this.m_tokenHandlers.add(handler);
    return () => this.m_tokenHandlers.delete(handler);
  }

  onUserChanged(handler: UserHandler): () => void {
    this.m_userHandlers.add(handler);
    return () => this.m_userHandlers.delete(handler);
  }

  private notify(record: TokenRecord | null, previousKey: string | null): void {
    for (const handler of [...this.m_tokenHandlers]) {
      try {
        handler(record);
      } catch (error) {
        console.warn('[auth] onTokensChanged handler error:', error);
      }
    }
    const nextKey = recordUserKey(record);
    if (nextKey === previousKey) return;
    for (const handler of [...this.m_userHandlers]) {
      try {
        handler(nextKey, previousKey);
      } catch (error) {
        console.warn('[auth] onUserChanged handler error:', error);
      }
    }
  }

  // ---- local changes ------------------------------------------------------------------------

  /** Stores the record; the promise is its host write (resolved at once when none is made). */
  store(record: TokenRecord, options: StoreOptions = {}): Promise<void> {
    this.m_epoch += 1;
    const previousKey = recordUserKey(this.stored());
    writeItem('session', STORAGE_KEYS.tokens, JSON.stringify(record));
    if (options.displayName !== undefined) {
      writeItem('session', STORAGE_KEYS.displayName, options.displayName);
      writeItem('local', STORAGE_KEYS.displayName, options.displayName);
    }
    if (record.refreshToken) writeItem('local', STORAGE_KEYS.refreshToken, record.refreshToken);
    writeItem('local', STORAGE_KEYS.sessionUserKey, recordUserKey(record) ?? '');
    if (record.orgId) writeItem('local', STORAGE_KEYS.selectedOrgId, record.orgId);
    const written =
      (options.write ?? 'write-to-host') === 'write-to-host' && isComplete(record)
        ? this.m_host.write(record)
        : Promise.resolve();
    this.notify(record, previousKey);
    return written;
  }

  /**
   * Writes a new sign-in to the host first and stores it only once the write succeeded. Storing
   * raises the user change that rebuilds the UI; doing that before the write is known to hold
   * would rebuild the sign-in screen twice on a failed write and lose the error it must show.
   * Rejects with the write's error (nothing changed), or "session changed" when a newer local
   * act overtook the write.
   */
  async storeAfterHostWrite(record: TokenRecord, displayName?: string): Promise<void> {
    const epoch = this.m_epoch;
    if (isComplete(record)) await this.m_host.write(record);
    if (this.m_epoch !== epoch) throw new Error(AUTH_MESSAGES.sessionChanged);
    void this.store(record, { displayName, write: 'local-only' });
  }

  clear(): void {
    this.m_epoch += 1;
    const previousKey = recordUserKey(this.stored());
    for (const key of [
      STORAGE_KEYS.refreshToken,
      STORAGE_KEYS.selectedOrgId,
      STORAGE_KEYS.sessionUserKey,
    ]) {
      removeItem('local', key);
    }
    for (const key of [
      STORAGE_KEYS.tokens,
      STORAGE_KEYS.displayName,
      STORAGE_KEYS.avatarUrl,
      STORAGE_KEYS.authSource,
    ]) {
      removeItem('session', key);
    }
    removeItem('local', STORAGE_KEYS.displayName);
    removeItem('local', STORAGE_KEYS.avatarUrl);
    this.notify(null, previousKey);
  }

  // ---- the host -----------------------------------------------------------------------------

  /** Reads the host's session view after every earlier write; null without a host session. */
  readHostView(): Promise<HostSessionView | null> {
    return this.m_host.read();
  }

  /** Writes a record to the host, guarded when a guard is given. */
  writeToHost(record: TokenRecord, guard?: SessionWriteGuard): Promise<void> {
    return this.m_host.write(record, guard);
  }

  /**
   * Brings local and host sessions together and answers whether the UI is signed in afterwards.
   * A complete, different host record wins; a host sign-out always wins; a host without a
   * session is filled from here. Never throws.
   */
  async synchronise(): Promise<boolean> {
    const epoch = this.m_epoch;
    if (hasHostBridge()) {
      try {
        const view = await this.m_host.read();
        if (this.m_epoch !== epoch) return this.isAuthenticated();
        if (view?.loggedOut) {
          this.clear();
          return false;
        }
        const local = this.stored();
        if (view === null) {
          if (this.isAuthenticated() && local) {
            await this.m_host.write(local, { ...EMPTY_GUARD });
            return true;
          }
        } else if (
          view.accessToken &&
          view.refreshToken &&
          view.orgId &&
          Number.isFinite(view.expiresAt)
        ) {
          const hostRecord = recordFromView(view);
          if (!sameRecord(local, hostRecord)) {
            if (viewUserKey(view) !== this.userKey()) this.clear();
            void this.store(hostRecord, { write: 'local-only' });
          }
          if (this.isAuthenticated()) return true;
        }
      } catch {
        // Synchronisation is best effort; the checks below decide from local state.
      }
    }
    if (this.m_epoch !== epoch && this.stored() === null) return false;
    if (this.isAuthenticated()) return true;
    if (!readItem('local', STORAGE_KEYS.refreshToken)) return false;
    try {
      await this.renew(this.stored()?.orgId || undefined);
      return true;
    } catch {
      return false;
    }
  }

  // ---- renewal ------------------------------------------------------------------------------

  private refreshTokenInUse(): string {
    return this.stored()?.refreshToken || readItem('local', STORAGE_KEYS.refreshToken) || '';
  }

  /** Renews the tokens; calls for the same base, organisation, token and epoch share one request. */
  renew(orgId?: string): Promise<TokenRecord> {
    const org =
      orgId || this.stored()?.orgId || readItem('local', STORAGE_KEYS.selectedOrgId) || '';
    const key = JSON.stringify([this.apiBase, org, this.refreshTokenInUse(), this.m_epoch]);
    const running = this.m_renewals.get(key);
    if (running) return running;
    const renewal = this.renewOnce(org).finally(() => this.m_renewals.delete(key));
    this.m_renewals.set(key, renewal);
    return renewal;
  }

  /** Takes a newer record of the same user and organisation that another app wrote. */
  async adoptNewerHostRecord(org: string): Promise<TokenRecord | null> {
    const localKey = this.userKey();
    if (!hasHostBridge() || !localKey || !org) return null;
    try {
      const epoch = this.m_epoch;
      const view = await this.m_host.read();
      const stored = this.stored();
      if (this.m_epoch !== epoch || !view || view.loggedOut) return null;
      if (!view.accessToken || !view.refreshToken) return null;
      if (viewUserKey(view) !== localKey || (view.orgId ?? '') !== org) return null;
      if (stored && view.expiresAt < stored.expiresAt) return null;
      if (view.refreshToken === this.refreshTokenInUse()) return null;
      const record = recordFromView(view, stored?.idToken ?? '');
      void this.store(record, { write: 'local-only' });
      return record;
    } catch {
      return null;
    }
  }

  private async renewOnce(org: string): Promise<TokenRecord> {
    if (this.mockAuth) return this.current() ?? placeholderRecord();
    let refreshToken = this.refreshTokenInUse();
    if (hasHostBridge()) {
      const epoch = this.m_epoch;
      const adopted = await this.adoptNewerHostRecord(org);
      if (adopted) {
        if (adopted.expiresAt - Date.now() > ADOPT_VALID_MS) return adopted;
        refreshToken = adopted.refreshToken;
      } else if (this.m_epoch !== epoch) {
        throw new Error(AUTH_MESSAGES.staleRequest);
      }
    }

    const epoch = this.m_epoch;
    let guard: SessionWriteGuard | undefined;
    if (hasHostBridge()) {
      const view = await this.m_host.read();
      const localKey = this.userKey();
      if (view?.loggedOut || (view && localKey !== null && viewUserKey(view) !== localKey)) {
        this.clear();
        throw new Error(AUTH_MESSAGES.sessionChanged);
      }
      if (this.m_epoch !== epoch) throw new Error(AUTH_MESSAGES.staleRequest);
      guard = guardOf(view);
    }

    const previous = this.stored();
    const response = await fetch(`${this.apiBase}/auth/refresh`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      credentials: 'include',
      body: JSON.stringify({
        organizationId: org !== '' ? org : undefined,
        refreshToken: refreshToken !== '' ? refreshToken : undefined,
      }),
    });

    if (response.status === 401 && this.m_epoch === epoch) {
      const adopted = await this.adoptNewerHostRecord(org);
      if (adopted) {
        if (adopted.expiresAt - Date.now() > ADOPT_VALID_MS) return adopted;
        return this.renew(org);
      }
      if (this.m_epoch !== epoch) throw new Error(AUTH_MESSAGES.staleResponse);
      this.clear();
      removeItem('local', STORAGE_KEYS.refreshToken);
      throw new Error(AUTH_MESSAGES.expired);
    }
    if (!response.ok) throw new Error(AUTH_MESSAGES.temporaryFailure(response.status));

    const answer = ((await response.json().catch(() => null)) ?? {}) as RefreshAnswer;
    if (this.m_epoch !== epoch) throw new Error(AUTH_MESSAGES.staleResponse);
    const expiresIn = Number(answer.expires_in);
    // An answer without a token or a usable expiry is a failed renewal: the record stays, and
    // the keep-alive tries again, instead of storing an empty token or an expiry of NaN.
    if (str(answer.access_token) === '' || !Number.isFinite(expiresIn) || expiresIn <= 0) {
      throw new Error(AUTH_MESSAGES.incompleteRenewal);
    }
    const record: TokenRecord = {
      accessToken: str(answer.access_token),
      refreshToken: str(answer.refresh_token) || refreshToken,
      idToken: str(answer.id_token) || previous?.idToken || '',
      expiresAt: Date.now() + expiresIn * 1000,
      orgId: str(answer.org_id) || org,
      scopes: Array.isArray(answer.scopes)
        ? answer.scopes.filter((s): s is string => typeof s === 'string')
        : (previous?.scopes ?? []),
    };

    try {
      await this.m_host.write(record, guard);
    } catch (error) {
      if (hostErrorText(error).includes(AUTH_MESSAGES.sessionChanged) && this.m_epoch === epoch) {
        await this.synchronise();
      }
      throw error;
    }
    if (this.m_epoch !== epoch) throw new Error(AUTH_MESSAGES.staleResponse);
    void this.store(record, { write: 'local-only' });
    return record;
  }

  /** One keep-alive tick: synchronise a lapsed session, renew one that is about to lapse. */
  async keepAlive(): Promise<void> {
    const record = this.current();
    if (!record) {
      await this.synchronise();
      return;
    }
    if (record.expiresAt - Date.now() <= RENEW_AHEAD_MS) {
      await this.renew(record.orgId || undefined).catch(() => {});
    }
  }

  // ---- sign-out -----------------------------------------------------------------------------

  async signOut(options: SignOutOptions = {}): Promise<void> {
    const destination = options.destination === undefined ? SIGN_IN_ADDRESS : options.destination;
    const started = this.advanceEpoch();
    await this.m_host.clear();
    if (this.m_epoch !== started) return;
    this.clear();
    const cleared = this.m_epoch;
    removeItem('local', STORAGE_KEYS.selectedOrgId);
    removeItem('local', STORAGE_KEYS.refreshToken);
    options.afterClear?.();
    if (this.m_epoch !== cleared) return;
    if (!this.mockAuth) {
      await fetch(`${this.apiBase}/auth/logout`, { method: 'POST', credentials: 'include' }).catch(
        () => undefined,
      );
    }
    if (destination !== null && this.m_epoch === cleared) this.m_navigate(destination);
  }
}

/** Development-only tokens for the mock-authentication build. */
export function placeholderRecord(): TokenRecord {
  const payload = btoa(
    JSON.stringify({ sub: 'mock-user', org: 'mock-org', scopes: ['platform:admin'] }),
  )
    .replace(/\+/g, '-')
    .replace(/\//g, '_')
    .replace(/=+$/, '');
  return {
    accessToken: `mock.${payload}.mock`,
    refreshToken: 'mock-refresh',
    idToken: '',
    expiresAt: Date.now() + 86_400_000,
    orgId: 'mock-org',
    scopes: ['platform:admin'],
  };
}
