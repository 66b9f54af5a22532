/** The tokens of the signed-in user as the UI keeps them. */
export interface TokenRecord {
  accessToken: string;
  refreshToken: string;
  idToken: string;
  /** Expiry of `accessToken`, milliseconds since the epoch. */
  expiresAt: number;
  orgId: string;
  scopes?: string[];
}

/** A record stays usable this long after it expired. */
export const EXPIRY_GRACE_MS = 30_000;

export const STORAGE_KEYS = {
  tokens: 'tavrin_tokens',
  displayName: 'tavrin_display_name',
  avatarUrl: 'tavrin_avatar_url',
  authSource: 'tavrin_auth_source',
  refreshToken: 'refresh_token',
  sessionUserKey: 'session_user_key',
  selectedOrgId: 'selected_org_id',
} as const;

export const DEFAULT_DISPLAY_NAME = '用户';

function base64UrlDecode(part: string): string {
  const base64 = part.replace(/-/g, '+').replace(/_/g, '/');
  const padded = base64 + '='.repeat((4 - (base64.length % 4)) % 4);
  const binary = atob(padded);
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  return new TextDecoder().decode(bytes);
}

/** The middle part of a dot token as an object, or null when it cannot be decoded. */
export function decodeTokenPayload(
  token: string | null | undefined,
): Record<string, unknown> | null {
  if (!token) return null;
  const parts = token.split('.');
  if (parts.length !== 3) return null;
  try {
    const payload: unknown = JSON.parse(base64UrlDecode(parts[1]));
    return payload && typeof payload === 'object' && !Array.isArray(payload)
      ? (payload as Record<string, unknown>)
      : null;
  } catch {
    return null;
  }
}

/** Subject of the access token, a colon, the organisation: equal keys mean the same user. */
export function userKeyOf(
  accessToken: string | null | undefined,
  orgId: string | null | undefined,
): string {
  const sub = decodeTokenPayload(accessToken)?.sub;
  return `${typeof sub === 'string' ? sub : ''}:${orgId ?? ''}`;
}

export function recordUserKey(record: TokenRecord | null): string | null {
  return record ? userKeyOf(record.accessToken, record.orgId) : null;
}

function isStringList(value: unknown): value is string[] {
  return Array.isArray(value) && value.every((v) => typeof v === 'string');
}

/** Scopes of a record: its list, else those written in its access token. */
export function recordScopes(record: TokenRecord | null): string[] {
  if (!record) return [];
  if (isStringList(record.scopes)) return record.scopes;
  const payload = decodeTokenPayload(record.accessToken);
  if (isStringList(payload?.scopes)) return payload.scopes;
  if (typeof payload?.scope === 'string') return payload.scope.split(' ').filter((s) => s !== '');
  return [];
}

/** Reads a stored record; anything that is not a record reads as none. */
export function parseTokenRecord(text: string | null): TokenRecord | null {
  if (!text) return null;
  try {
    const value: unknown = JSON.parse(text);
    if (!value || typeof value !== 'object') return null;
    const v = value as Record<string, unknown>;
    if (typeof v.accessToken !== 'string') return null;
    return {
      accessToken: v.accessToken,
      refreshToken: typeof v.refreshToken === 'string' ? v.refreshToken : '',
      idToken: typeof v.idToken === 'string' ? v.idToken : '',
      expiresAt: typeof v.expiresAt === 'number' ? v.expiresAt : Number.NaN,
      orgId: typeof v.orgId === 'string' ? v.orgId : '',
      ...(isStringList(v.scopes) ? { scopes: v.scopes } : {}),
    };
  } catch {
    return null;
  }
}

/** True while the record may still be sent: until 30 s after its expiry. */
export function isCurrent(record: TokenRecord | null, now: number): record is TokenRecord {
  return (
    record !== null &&
    Number.isFinite(record.expiresAt) &&
    record.expiresAt >= now - EXPIRY_GRACE_MS
  );
}

export function isAuthenticatedRecord(record: TokenRecord | null, now: number): boolean {
  return isCurrent(record, now) && record.expiresAt > now;
}
