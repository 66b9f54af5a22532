// The platform's sign-in answer (password, single sign-on, handoff) and the token record made of it.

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

export interface SignedInRecord {
  accessToken: string;
  refreshToken: string;
  idToken: string;
  expiresAt: number;
  orgId: string;
  scopes: string[];
}

const text = (value: unknown): string => (typeof value === 'string' ? value : '');

export function asAnswer(body: unknown): SignInAnswer {
  return typeof body === 'object' && body !== null ? (body as SignInAnswer) : {};
}

export function answerScopes(answer: SignInAnswer): string[] {
  return Array.isArray(answer.scopes)
    ? answer.scopes.filter((s): s is string => typeof s === 'string')
    : [];
}

/** `expires_at` when given (handoff), else now + `expires_in` seconds; NaN when neither is usable. */
export function answerExpiry(answer: SignInAnswer, now: number): number {
  if (typeof answer.expires_at === 'number' && Number.isFinite(answer.expires_at))
    return answer.expires_at;
  if (typeof answer.expires_in === 'number' && Number.isFinite(answer.expires_in)) {
    return now + answer.expires_in * 1000;
  }
  return Number.NaN;
}

export function recordFromAnswer(answer: SignInAnswer, now: number): SignedInRecord {
  return {
    accessToken: text(answer.access_token),
    refreshToken: text(answer.refresh_token),
    idToken: text(answer.id_token),
    expiresAt: answerExpiry(answer, now),
    orgId: text(answer.org_id),
    scopes: answerScopes(answer),
  };
}

/** The `message` of a JSON failure body, if it has one. */
export function failureMessage(body: string): string | undefined {
  try {
    const parsed: unknown = JSON.parse(body);
    const message =
      typeof parsed === 'object' && parsed !== null
        ? (parsed as { message?: unknown }).message
        : null;
    return typeof message === 'string' && message !== '' ? message : undefined;
  } catch {
    return undefined;
  }
}
