/** Releases an event subscription. */
export type Unlisten = () => void;

/** What the host injects into its own pages as `window.__TAVRIN__`. */
export interface TavrinBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Unlisten | Promise<Unlisten>;
}

declare global {
  interface Window {
    __TAVRIN__?: TavrinBridge;
  }
}

/** Thrown by `invoke` when the UI runs in a plain browser. */
export class HostUnavailableError extends Error {
  constructor(command: string) {
    super(`host bridge unavailable: ${command}`);
    this.name = 'HostUnavailableError';
  }
}

function bridge(): TavrinBridge | null {
  if (typeof window === 'undefined') return null;
  const candidate = window.__TAVRIN__;
  return candidate && typeof candidate.invoke === 'function' ? candidate : null;
}

/** True inside the desktop host, false in a plain browser. Checked on every call. */
export function hasHostBridge(): boolean {
  return bridge() !== null;
}

/** Text of a host error: the host answers errors as plain strings. */
export function hostErrorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  if (error && typeof error === 'object' && 'message' in error) {
    return String((error as { message: unknown }).message);
  }
  return String(error);
}

/**
 * Invokes a host command or shell operation. Host errors are plain strings; they are raised as
 * `Error`s whose message is that exact string, so callers can match on the text.
 */
export async function invoke<T = unknown>(
  command: string,
  args?: Record<string, unknown>,
): Promise<T> {
  const host = bridge();
  if (!host) throw new HostUnavailableError(command);
  try {
    return (await host.invoke(command, args ?? {})) as T;
  } catch (error) {
    throw error instanceof Error ? error : new Error(hostErrorText(error));
  }
}

// A bridge may hand over the bare payload or an event object carrying it; take the payload.
function payloadOf(event: string, raw: unknown): unknown {
  if (raw && typeof raw === 'object' && 'payload' in raw && 'event' in raw) {
    const wrapped = raw as { event: unknown; payload: unknown };
    if (wrapped.event === event) return wrapped.payload;
  }
  return raw;
}

/**
 * Subscribes to a host event. Outside the host this does nothing. The returned function may be
 * called at once, before the bridge has confirmed the subscription; it still releases it.
 */
export function listen(event: string, handler: (payload: unknown) => void): Unlisten {
  const host = bridge();
  if (!host) return () => {};
  let released = false;
  let release: Unlisten | null = null;
  const deliver = (raw: unknown) => {
    if (!released) handler(payloadOf(event, raw));
  };
  let answer: Unlisten | Promise<Unlisten>;
  try {
    answer = host.listen(event, deliver);
  } catch {
    return () => {};
  }
  Promise.resolve(answer).then(
    (unlisten) => {
      if (released) unlisten();
      else release = unlisten;
    },
    () => {},
  );
  return () => {
    if (released) return;
    released = true;
    release?.();
  };
}
