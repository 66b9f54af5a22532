// The three ways a session starts here, each ending in the token store: password sign-in, the
// single sign-on answer, and a launcher handoff ticket.
import { assertProductAccess, guardOf, PRODUCT_ID, type TokenStore } from '../auth';
import { userKeyOf } from '../auth';
import { writeItem } from '../auth/web_storage';
import {
  answerScopes,
  asAnswer,
  failureMessage,
  recordFromAnswer,
  type SignInAnswer,
} from './sign_in_answer';

export const PASSWORD_FAILED = '登录失败，请检查公司名称、用户名和密码';
export const SESSION_CHANGED = 'session changed';
const AUTH_SOURCE_KEY = 'tavrin_auth_source';

export interface PasswordSignIn {
  companyName: string;
  username: string;
  password: string;
}

/**
 * Password sign-in: the request, the access rule, the store with rollback and its host write.
 * `reread` refreshes the authentication state that screens show. Rejects with the text to show.
 */
export async function signInWithPassword(
  store: TokenStore,
  credentials: PasswordSignIn,
  reread: () => void,
): Promise<void> {
  const companyName = credentials.companyName.trim();
  const username = credentials.username.trim();
  const epoch = store.advanceEpoch();
  const response = await fetch(`${store.apiBase}/auth/headless-login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    credentials: 'include',
    body: JSON.stringify({
      companyName,
      username,
      password: credentials.password,
      productId: PRODUCT_ID,
    }),
  });
  if (!response.ok) {
    const body = await response.text().catch(() => '');
    throw new Error(failureMessage(body) ?? PASSWORD_FAILED);
  }
  const answer = asAnswer(await response.json());
  if (store.epoch !== epoch) throw new Error(SESSION_CHANGED);
  assertProductAccess(answerScopes(answer));
  await store.storeWithRollback(
    recordFromAnswer(answer, Date.now()),
    `${companyName} · ${username}`,
  );
  writeItem('session', AUTH_SOURCE_KEY, 'login');
  reread();
  if (!store.isAuthenticated()) throw new Error(SESSION_CHANGED);
  await store.lastHostWrite;
}

/** Takes an exchanged single sign-on answer into the store; rejects with the text to show. */
export async function completeSsoSignIn(
  store: TokenStore,
  answer: SignInAnswer,
  reread: () => void,
): Promise<void> {
  assertProductAccess(answerScopes(answer));
  const email = typeof answer.email === 'string' && answer.email !== '' ? answer.email : undefined;
  const written = store.storeWithRollback(recordFromAnswer(answer, Date.now()), email);
  reread();
  await written;
}

/**
 * A launcher handoff. Every failure answers false and changes nothing: a sign-out on the host,
 * a shared session of another user, an incomplete or expired answer, a refused write.
 */
export async function handOff(store: TokenStore, ticket: string): Promise<boolean> {
  try {
    const epoch = store.advanceEpoch();
    const view = await store.readHostView();
    if (view?.loggedOut || store.epoch !== epoch) return false;
    const guard = view ? guardOf(view) : undefined;

    const response = await fetch(`${store.apiBase}/auth/launcher-handoff`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      credentials: 'include',
      body: JSON.stringify({ ticket, productId: PRODUCT_ID }),
    });
    if (!response.ok || store.epoch !== epoch) return false;
    const answer = asAnswer(await response.json());
    const now = Date.now();
    const record = recordFromAnswer(answer, now);
    if (!record.accessToken || !record.refreshToken || !record.orgId) return false;
    if (!Number.isFinite(record.expiresAt) || record.expiresAt <= now) return false;
    assertProductAccess(record.scopes);
    if (view?.userKey && view.userKey !== userKeyOf(record.accessToken, record.orgId)) return false;

    await store.writeToHost(record, guard);
    if (store.epoch !== epoch) return false;
    void store.store(record, { write: 'local-only' });
    return true;
  } catch {
    return false;
  }
}
