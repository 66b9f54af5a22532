import { AUTH_MESSAGES } from './messages';

export const PRODUCT_ID = 'ads';

/** Sign-ins must carry platform:admin or launcher:<product>:read, except for the launcher itself. */
export function assertProductAccess(
  scopes: readonly string[] | undefined,
  productId = PRODUCT_ID,
): void {
  if (productId === '' || productId === 'launcher') return;
  const held = scopes ?? [];
  if (held.includes('platform:admin') || held.includes(`launcher:${productId}:read`)) return;
  throw new Error(AUTH_MESSAGES.accessDenied);
}

/**
 * `refused` is the platform's own no (403, or an answer that does not grant this product);
 * `unavailable` means the question could not be answered (network, time-out, other statuses).
 */
export type AccessResult =
  | { kind: 'approved' }
  | { kind: 'refused'; message: string }
  | { kind: 'unavailable'; message: string };

/** Asks the platform whether the signed-in user may use this product. */
export async function fetchAppAccess(options: {
  apiBase: string;
  productId: string;
  accessToken: string | null;
  orgId: string | null;
  signal: AbortSignal;
}): Promise<AccessResult> {
  const headers = new Headers();
  if (options.accessToken) headers.set('Authorization', `Bearer ${options.accessToken}`);
  if (options.orgId) headers.set('X-Enterprise-Id', options.orgId);
  const url = `${options.apiBase}/platform/products/${encodeURIComponent(options.productId)}/access`;
  const response = await fetch(url, { headers, credentials: 'include', signal: options.signal });
  if (response.status === 403) return { kind: 'refused', message: AUTH_MESSAGES.accessDenied };
  if (!response.ok) return { kind: 'unavailable', message: AUTH_MESSAGES.accessUnavailable };
  const body: unknown = await response.json().catch(() => null);
  const answer = (body ?? {}) as { productId?: unknown; authorized?: unknown };
  if (answer.productId !== options.productId || answer.authorized !== true) {
    return { kind: 'refused', message: AUTH_MESSAGES.accessInvalid };
  }
  return { kind: 'approved' };
}
