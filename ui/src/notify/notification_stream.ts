import { parseStreamMessage, type StreamMessage } from './notification_types';

/** The part of the browser's event source the stream uses; tests hand in their own. */
export interface StreamSource {
  readonly readyState: number;
  onopen: ((event: Event) => void) | null;
  onmessage: ((event: MessageEvent) => void) | null;
  onerror: ((event: Event) => void) | null;
  close(): void;
}

export type StreamSourceFactory = (url: string) => StreamSource;

export interface StreamConfig {
  /** "<origin>/api/v1/notifications/stream" */
  url: string;
  getAccessToken: () => string | null;
  /** Subscribes to token changes; answers the unsubscribe function. */
  onTokenChange: (listener: () => void) => () => void;
  createSource?: StreamSourceFactory;
}

const CLOSED = 2;
const FIRST_RETRY_MS = 2_000;
const LAST_RETRY_MS = 60_000;

function browserSource(url: string): StreamSource {
  return new EventSource(url, { withCredentials: true });
}

/** The stream address with the access token in the query, as event sources cannot send headers. */
export function streamAddress(url: string, token: string | null): string {
  return token ? `${url}?access_token=${encodeURIComponent(token)}` : url;
}

/**
 * One live connection shared by every subscriber. It opens with the access token of the moment
 * and is reopened when the token changes, so a renewed token never leaves a stream that the
 * service will refuse on its next reconnect. A connection the source gave up on (it does so on
 * an error answer) is reopened after a growing pause; network drops are the source's own to retry.
 */
export class NotificationStream {
  private readonly m_listeners = new Set<(message: StreamMessage) => void>();
  private readonly m_create: StreamSourceFactory;
  private m_source: StreamSource | null = null;
  private m_token: string | null = null;
  private m_stopTokenWatch: (() => void) | null = null;
  private m_retry: ReturnType<typeof setTimeout> | null = null;
  private m_retryMs = FIRST_RETRY_MS;

  constructor(private readonly m_config: StreamConfig) {
    this.m_create = m_config.createSource ?? browserSource;
  }

  /** Adds a listener; the connection is open while at least one is subscribed. */
  subscribe(listener: (message: StreamMessage) => void): () => void {
    this.m_listeners.add(listener);
    if (this.m_listeners.size === 1) this.start();
    return () => {
      if (!this.m_listeners.delete(listener)) return;
      if (this.m_listeners.size === 0) this.stop();
    };
  }

  private start(): void {
    this.m_stopTokenWatch = this.m_config.onTokenChange(() => {
      if (this.m_config.getAccessToken() !== this.m_token || this.m_source === null) this.open();
    });
    this.open();
  }

  private stop(): void {
    this.m_stopTokenWatch?.();
    this.m_stopTokenWatch = null;
    this.cancelRetry();
    this.closeSource();
  }

  private open(): void {
    this.cancelRetry();
    this.closeSource();
    const token = this.m_config.getAccessToken();
    this.m_token = token;
    // Without a token the service would refuse; the next token change opens the stream.
    if (!token) return;
    let source: StreamSource;
    try {
      source = this.m_create(streamAddress(this.m_config.url, token));
    } catch {
      this.scheduleRetry();
      return;
    }
    this.m_source = source;
    source.onopen = () => {
      this.m_retryMs = FIRST_RETRY_MS;
    };
    source.onmessage = (event) => {
      const message = typeof event.data === 'string' ? parseStreamMessage(event.data) : null;
      if (!message) return;
      for (const listener of [...this.m_listeners]) listener(message);
    };
    source.onerror = () => {
      if (this.m_source === source && source.readyState === CLOSED) {
        this.closeSource();
        this.scheduleRetry();
      }
    };
  }

  private closeSource(): void {
    const source = this.m_source;
    this.m_source = null;
    if (!source) return;
    source.onopen = null;
    source.onmessage = null;
    source.onerror = null;
    source.close();
  }

  private scheduleRetry(): void {
    this.cancelRetry();
    const delay = this.m_retryMs;
    this.m_retryMs = Math.min(this.m_retryMs * 2, LAST_RETRY_MS);
    this.m_retry = setTimeout(() => {
      this.m_retry = null;
      this.open();
    }, delay);
  }

  private cancelRetry(): void {
    if (this.m_retry !== null) clearTimeout(this.m_retry);
    this.m_retry = null;
  }
}
