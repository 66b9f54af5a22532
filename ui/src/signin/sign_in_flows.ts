// Two of the ways a session starts, each ending in the token store: the single sign-on answer
// and a launcher handoff ticket (password sign-in is the authentication state's `login`).
import {
  answerScopes,
  assertProductAccess,
  guardOf,
  PRODUCT_ID,
  recordFromSignInAnswer,
  userKeyOf,
  type HostSessionView,
  type SignInAnswer,
  type TokenStore,
} from '../auth';
import {
  describeAccount,
  discardSession,
  displayNameOf,
  type ConfirmSwitch,
  type SessionTokens,
} from './account_switch';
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

/** Who is signed in before a handoff: the shared session's user, else this window's own. */
function signedInAccount(
  store: TokenStore,
  view: HostSessionView | null,
): { userKey: string; tokens: SessionTokens } | null {
  if (view?.userKey && view.accessToken) {
    return { userKey: view.userKey, tokens: { accessToken: view.accessToken, orgId: view.orgId } };
  }
  const local = store.current();
  const key = store.userKey();
  if (!local || !key || !store.isAuthenticated()) return null;
  return { userKey: key, tokens: { accessToken: local.accessToken, orgId: local.orgId } };
}

/**
 * A launcher handoff. Every failure answers false and changes nothing: a sign-out on the host,
 * an incomplete or expired answer, a refused write, or a switch of user the user declined.
 *
 * A link may come from anywhere (a web page can make the system open one), so a handoff that
 * would replace the signed-in user with another one asks `confirmSwitch` first, showing both;
 * without it, such a handoff changes nothing. The same user, or nobody signed in, goes ahead.
 */
export async function handOff(
  store: TokenStore,
  ticket: string,
  confirmSwitch?: ConfirmSwitch,
): Promise<boolean> {
  try {
    let epoch = store.advanceEpoch();
    let view = await store.readHostView();
    if (view?.loggedOut || store.epoch !== epoch) return false;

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

    const nextKey = userKeyOf(record.accessToken, record.orgId);
    const signedIn = signedInAccount(store, view);
    let displayName: string | undefined;
    if (signedIn && signedIn.userKey !== nextKey) {
      const nextTokens: SessionTokens = record;
      const agreed = async (ask: ConfirmSwitch) => {
        const [current, next] = await Promise.all([
          describeAccount(store.apiBase, signedIn.userKey, signedIn.tokens),
          describeAccount(store.apiBase, nextKey, nextTokens),
        ]);
        displayName = displayNameOf(next);
        return ask(current, next);
      };
      if (!confirmSwitch || !(await agreed(confirmSwitch))) {
        void discardSession(store.apiBase, nextTokens);
        return false;
      }
      // The question may have stayed open a while: go on from what is stored now, and only if
      // it is still the user the question named (a renewal of their tokens is fine).
      epoch = store.advanceEpoch();
      view = await store.readHostView();
      if (view?.loggedOut || store.epoch !== epoch) return false;
      if (signedInAccount(store, view)?.userKey !== signedIn.userKey) return false;
    }

    await store.writeToHost(record, view ? guardOf(view) : undefined);
    if (store.epoch !== epoch) return false;
    void store.store(record, { write: 'local-only', displayName });
    return true;
  } catch {
    return false;
  }
}
