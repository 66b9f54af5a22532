import type { TokenRecord } from '../auth';

function base64Url(text: string): string {
  const bytes = new TextEncoder().encode(text);
  let binary = '';
  for (const b of bytes) binary += String.fromCharCode(b);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

/** A three-part dot token whose middle part carries the given claims. */
export function makeAccessToken(
  claims: Record<string, unknown> & { sub: string },
  tag = 'sig',
): string {
  return `h.${base64Url(JSON.stringify(claims))}.${tag}`;
}

let serial = 0;

/** A complete record of user `sub` in `orgId`, valid for an hour unless told otherwise. */
export function makeRecord(overrides: Partial<TokenRecord> & { sub?: string } = {}): TokenRecord {
  serial += 1;
  const { sub = 'u1', ...rest } = overrides;
  return {
    accessToken: makeAccessToken({ sub, scopes: ['ads:campaign:read'] }, `a${serial}`),
    refreshToken: `r${serial}`,
    idToken: '',
    expiresAt: Date.now() + 3_600_000,
    orgId: 'org-1',
    scopes: ['ads:campaign:read', 'launcher:ads:read'],
    ...rest,
  };
}
