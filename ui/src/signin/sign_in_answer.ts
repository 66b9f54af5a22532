// Reading the platform's JSON bodies around a sign-in: the answer itself and a failure's message.
import type { SignInAnswer } from '../auth';

export function asAnswer(body: unknown): SignInAnswer {
  return typeof body === 'object' && body !== null ? (body as SignInAnswer) : {};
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
