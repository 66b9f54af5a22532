import { assertProductAccess } from './access';
import { AUTH_MESSAGES } from './messages';
import { answerScopes, recordFromSignInAnswer, type SignInAnswer } from './sign_in_answer';
import { placeholderRecord, type TokenStore } from './token_store';
import { STORAGE_KEYS } from './token_record';
import { writeItem } from './web_storage';

export interface Credentials {
  companyName: string;
  username: string;
  password: string;
}

/** How long the mock-authentication build pretends to sign in. */
const MOCK_SIGN_IN_MS = 800;

async function failureMessage(response: Response): Promise<string> {
  const body: unknown = await response.json().catch(() => null);
  const message =
    body && typeof body === 'object' ? (body as { message?: unknown }).message : undefined;
  return typeof message === 'string' && message !== '' ? message : AUTH_MESSAGES.loginFailedDefault;
}

/**
 * Signs in with company, user name and password and stores the tokens once the host holds them. Rejects
 * with the message to show; on success the user key changed and the UI remounts.
 */
export async function passwordSignIn(store: TokenStore, credentials: Credentials): Promise<void> {
  const companyName = credentials.companyName.trim();
  const username = credentials.username.trim();
  const epoch = store.advanceEpoch();
  let answer: SignInAnswer;
  if (store.mockAuth) {
    await new Promise((resolve) => setTimeout(resolve, MOCK_SIGN_IN_MS));
    const record = placeholderRecord();
    answer = {
      access_token: record.accessToken,
      refresh_token: record.refreshToken,
      expires_at: record.expiresAt,
      org_id: record.orgId,
      scopes: record.scopes,
    };
  } else {
    const response = await fetch(`${store.apiBase}/auth/headless-login`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      credentials: 'include',
      body: JSON.stringify({
        companyName,
        username,
        password: credentials.password,
        productId: store.productId,
      }),
    });
    if (!response.ok) throw new Error(await failureMessage(response));
    answer = ((await response.json()) ?? {}) as SignInAnswer;
  }
  if (store.epoch !== epoch) throw new Error(AUTH_MESSAGES.sessionChanged);
  assertProductAccess(answerScopes(answer), store.productId);
  await store.storeAfterHostWrite(recordFromSignInAnswer(answer), `${companyName} · ${username}`);
  writeItem('session', STORAGE_KEYS.authSource, 'login');
  if (!store.isAuthenticated()) throw new Error(AUTH_MESSAGES.sessionChanged);
}
