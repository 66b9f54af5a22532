/** Loopback origin of the development platform service (the sandbox service). */
export const DEV_PLATFORM_ORIGIN = 'http://127.0.0.1:4200';

/** Path prefix of every platform endpoint. */
export const API_PREFIX = '/api/v1';

function trimOneSlash(origin: string): string {
  return origin.endsWith('/') ? origin.slice(0, -1) : origin;
}

function configuredOrigin(): string | undefined {
  const value = import.meta.env.VITE_PLATFORM_ORIGIN;
  return typeof value === 'string' && value.trim() !== '' ? trimOneSlash(value.trim()) : undefined;
}

/** Origin of the platform service, fixed at build time; the loopback origin when unset. */
export const PLATFORM_ORIGIN: string = configuredOrigin() ?? DEV_PLATFORM_ORIGIN;

/** Base of the authentication, release-train and user endpoints. */
export const API_BASE: string = `${PLATFORM_ORIGIN}${API_PREFIX}`;

/** Development switch: placeholder sign-in without the service. Off unless the build says "1" or "true". */
export const MOCK_AUTH: boolean = ['1', 'true'].includes(
  String(import.meta.env.VITE_MOCK_AUTH ?? '').toLowerCase(),
);

/** The API base a caller asked for, else the build's. */
export function resolveApiBase(explicit?: string | null): string {
  return explicit ? trimOneSlash(explicit) : API_BASE;
}

/** The origin a request function talks to; one trailing "/" is dropped. */
export function resolveOrigin(baseUrl?: string | null): string {
  return baseUrl ? trimOneSlash(baseUrl) : PLATFORM_ORIGIN;
}
