import type { StreamSource } from '../notification_stream';

/** An event source the test drives: it records its address and delivers what the test sends. */
export class FakeEventSource implements StreamSource {
  readyState = 0;
  closed = false;
  onopen: ((event: Event) => void) | null = null;
  onmessage: ((event: MessageEvent) => void) | null = null;
  onerror: ((event: Event) => void) | null = null;

  constructor(readonly url: string) {}

  open(): void {
    this.readyState = 1;
    this.onopen?.(new Event('open'));
  }

  send(data: unknown): void {
    const text = typeof data === 'string' ? data : JSON.stringify(data);
    this.onmessage?.(new MessageEvent('message', { data: text }));
  }

  /** The source gave up, as it does after an error answer. */
  fail(): void {
    this.readyState = 2;
    this.onerror?.(new Event('error'));
  }

  close(): void {
    this.readyState = 2;
    this.closed = true;
  }
}

/** A factory that keeps every source it made, newest last. */
export function fakeSources() {
  const made: FakeEventSource[] = [];
  return {
    made,
    create: (url: string) => {
      const source = new FakeEventSource(url);
      made.push(source);
      return source;
    },
    latest: () => made[made.length - 1],
    open: () => made.filter((s) => !s.closed),
  };
}

/** A token that can be changed, with change listeners as the token store offers them. */
export function tokenHolder(initial: string | null) {
  let token = initial;
  const listeners = new Set<() => void>();
  return {
    get: () => token,
    set(next: string | null) {
      token = next;
      for (const listener of [...listeners]) listener();
    },
    onChange(listener: () => void) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
