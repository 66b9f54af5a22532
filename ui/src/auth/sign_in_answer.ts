import type { TokenRecord } from './token_record';

/** What the platform answers to a sign-in, single sign-on exchange or handoff. */
export interface SignInAnswer {
  access_token?: unknown;
  refresh_token?: unknown;
  id_token?: unknown;
  expires_in?: unknown;
  expires_at?: unknown;
  org_id?: unknown;
  scopes?: unknown;
  enterprise_id?: unknown;
  email?: unknown;
}

const text = (v: unknown): string => (typeof v === 'string' ? v : '');

/** The token record of a sign-in answer; `expires_at` wins over `expires_in` when present. */
export function recordFromSignInAnswer(answer: SignInAnswer, now = Date.now()): TokenRecord {
  const expiresAt =
    typeof answer.expires_at === 'number'
      ? answer.expires_at
      : now + Number(answer.expires_in) * 1000;
  return {
    accessToken: text(answer.access_token),
    refreshToken: text(answer.refresh_token),
    idToken: text(answer.id_token),
    expiresAt,
    orgId: text(answer.org_id),
    scopes: Array.isArray(answer.scopes)
      ? answer.scopes.filter((s): s is string => typeof s === 'string')
      : [],
  };
}

export function answerScopes(answer: SignInAnswer): string[] {
  return Array.isArray(answer.scopes)
    ? answer.scopes.filter((s): s is string => typeof s === 'string')
    : [];
}
