// Two of the ways a session starts, each ending in the token store: the single sign-on answer
// and a launcher handoff ticket (password sign-in is the authentication state's `login`).
import {
  answerScopes,
  assertProductAccess,
  guardOf,
  PRODUCT_ID,
  recordFromSignInAnswer,
  userKeyOf,
  type SignInAnswer,
  type TokenStore,
} from '../auth';
import { asAnswer } from './sign_in_answer';

/** Takes an exchanged single sign-on answer into the store; rejects with the text to show. */
export async function completeSsoSignIn(
  store: TokenStore,
  answer: SignInAnswer,
  reread: () => void,
): Promise<void> {
  assertProductAccess(answerScopes(answer));
  const email = typeof answer.email === 'string' && answer.email !== '' ? answer.email : undefined;
  await store.storeAfterHostWrite(recordFromSignInAnswer(answer), email);
  reread();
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
    const record = recordFromSignInAnswer(answer, now);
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
