// A launch link that would sign another user in over the signed-in one: who each of them is, so
// the user can decide, and what becomes of the tokens the link brought when they say no.
import { createRequest } from '../api';

/** One side of a switch: the user key always, the names when the service told them. */
export interface AccountSummary {
  userKey: string;
  /** The person's name (display name, else user name). */
  name: string | null;
  /** The company (organisation) name. */
  company: string | null;
  email: string | null;
}

/** Answers whether the user agreed to replace `current` with `next`. */
export type ConfirmSwitch = (current: AccountSummary, next: AccountSummary) => Promise<boolean>;

export interface SessionTokens {
  accessToken: string;
  refreshToken?: string;
  orgId: string | null;
}

function text(value: unknown): string | null {
  return typeof value === 'string' && value.trim() !== '' ? value.trim() : null;
}

/**
 * Describes the user of a token pair by asking the service who they are. A failure (an expired
 * token, a service that does not answer) still describes them by their user key.
 */
export async function describeAccount(
  apiBase: string,
  userKey: string,
  tokens: SessionTokens,
): Promise<AccountSummary> {
  const request = createRequest({
    tokenProvider: () => tokens.accessToken,
    orgIdProvider: () => tokens.orgId,
  });
  try {
    const me = await request<Record<string, unknown> | null>(`${apiBase}/users/me`);
    return {
      userKey,
      name: text(me?.displayName) ?? text(me?.username),
      company: text(me?.companyName) ?? text(me?.companySlug),
      email: text(me?.email),
    };
  } catch {
    return { userKey, name: null, company: null, email: null };
  }
}

/** Ends a session the user declined, so its tokens do not stay valid unused. Never fails. */
export async function discardSession(apiBase: string, tokens: SessionTokens): Promise<void> {
  const request = createRequest({ tokenProvider: () => tokens.accessToken });
  await request(`${apiBase}/auth/logout`, {
    method: 'POST',
    body: JSON.stringify({ refreshToken: tokens.refreshToken ?? '' }),
  }).catch(() => undefined);
}

/** The name the workspace shows for the user a switch signed in, as password sign-in forms it. */
export function displayNameOf(account: AccountSummary): string | undefined {
  if (account.company && account.name) return `${account.company} · ${account.name}`;
  return account.name ?? account.email ?? undefined;
}
