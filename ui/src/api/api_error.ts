/** What every failed platform request throws; pages show `message` as it is. */
export class ApiError extends Error {
  readonly status: number;
  /** The body parsed as JSON; absent when it was not JSON. */
  declare readonly responseBody?: unknown;

  constructor(status: number, path: string, bodyText: string, statusText: string) {
    super(`API ${status} ${path}: ${bodyText !== '' ? bodyText : statusText}`);
    this.name = 'ApiError';
    this.status = status;
    const parsed = parseJson(bodyText);
    if (parsed.ok) this.responseBody = parsed.value;
  }
}

export function isApiError(error: unknown): error is ApiError {
  return error instanceof ApiError;
}

/** The `message` member of a JSON error body, when it has one. */
export function bodyMessage(error: unknown): string | undefined {
  if (!isApiError(error)) return undefined;
  const body = error.responseBody;
  if (body && typeof body === 'object' && 'message' in body) {
    const message = (body as { message: unknown }).message;
    if (typeof message === 'string' && message !== '') return message;
  }
  return undefined;
}

/**
 * What a failure says to the user: the service's own words when it sent some, else the message of
 * whatever the failed promise rejected with.
 */
export function errorText(error: unknown): string {
  const fromBody = bodyMessage(error);
  if (fromBody !== undefined) return fromBody;
  if (error instanceof Error) return error.message;
  return typeof error === 'string' ? error : String(error);
}

function parseJson(text: string): { ok: true; value: unknown } | { ok: false } {
  if (text === '') return { ok: false };
  try {
    return { ok: true, value: JSON.parse(text) as unknown };
  } catch {
    return { ok: false };
  }
}

/** Builds the API error from a response that is not 2xx; an unreadable body counts as empty. */
export async function apiErrorFrom(response: Response, path: string): Promise<ApiError> {
  const text = await response.text().catch(() => '');
  return new ApiError(response.status, path, text, response.statusText);
}
