import { apiErrorFrom } from './api_error';
import { API_PREFIX, resolveOrigin } from './config';

type Provided = string | null | undefined;
export type ValueProvider = () => Provided | Promise<Provided>;

export interface RequestConfig {
  /** Origin of the service; absent means the build's platform origin. */
  baseUrl?: string;
  /** Current access token; a rejection counts as none. */
  tokenProvider: ValueProvider;
  /** Current organisation id; a rejection counts as none. */
  orgIdProvider?: ValueProvider;
}

/** Resolves with the parsed JSON body, or with nothing for 204. */
export type RequestFunction = <T = unknown>(path: string, init?: RequestInit) => Promise<T>;

async function provide(provider: ValueProvider | undefined): Promise<string | null> {
  if (!provider) return null;
  try {
    const value = await provider();
    return value ? value : null;
  } catch {
    return null;
  }
}

function isMultipart(body: RequestInit['body']): boolean {
  return typeof FormData !== 'undefined' && body instanceof FormData;
}

/** The target URL: absolute paths as given, else origin + "/api/v1" + path (no other joining). */
export function requestTarget(origin: string, path: string): string {
  return path.startsWith('http') ? path : `${origin}${API_PREFIX}${path}`;
}

/**
 * Makes the one request function. No retries and no refresh-on-401 here: tokens are renewed
 * ahead of expiry, and a 401 reaches the caller as an ordinary API error.
 */
export function createRequest(config: RequestConfig): RequestFunction {
  const origin = resolveOrigin(config.baseUrl);
  return async function request<T = unknown>(path: string, init: RequestInit = {}): Promise<T> {
    // Read both at the moment the request starts, so a token change applies to later requests only.
    const [token, orgId] = await Promise.all([
      provide(config.tokenProvider),
      provide(config.orgIdProvider),
    ]);
    const headers = new Headers(init.headers);
    if (token) headers.set('Authorization', `Bearer ${token}`);
    if (orgId) headers.set('X-Enterprise-Id', orgId);
    const hasBody = init.body !== undefined && init.body !== null;
    if (hasBody && !isMultipart(init.body) && !headers.has('Content-Type')) {
      headers.set('Content-Type', 'application/json');
    }
    const response = await fetch(requestTarget(origin, path), {
      ...init,
      headers,
      credentials: 'include',
    });
    if (!response.ok) throw await apiErrorFrom(response, path);
    if (response.status === 204) return undefined as T;
    return (await response.json()) as T;
  };
}
