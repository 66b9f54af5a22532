import type { HostSessionView } from '../auth';
import type { TavrinBridge, Unlisten } from '../host';

export type { HostSessionView };

export interface RecordedCall {
  command: string;
  args: Record<string, unknown>;
}

type Answer = (args: Record<string, unknown>) => unknown;

const LOGGED_OUT: HostSessionView = {
  loggedOut: true,
  accessToken: '',
  refreshToken: '',
  idToken: null,
  expiresAt: 0,
  orgId: null,
  userKey: '',
  scopes: [],
  updatedBy: 'logout',
  updatedAt: 0,
};

/** Errors the real host answers, as plain strings. */
export const HOST_ERRORS = {
  lockBusy: 'session lock busy',
  sessionChanged: 'session changed',
  unknownCommand: (command: string) => `command ${command} not found`,
} as const;

/**
 * An in-memory host for tests: keeps one shared session with the host's guard rules, records
 * every call, and answers scripted errors or holds calls open on demand.
 */
export class FakeBridge implements TavrinBridge {
  readonly calls: RecordedCall[] = [];
  session: HostSessionView | null = null;
  private readonly scripted = new Map<string, Array<string | Answer>>();
  private readonly unknown = new Set<string>();
  private readonly held = new Map<string, Array<() => void>>();
  private readonly holds = new Set<string>();
  private readonly listeners = new Map<string, Set<(payload: unknown) => void>>();
  private clock = 1_000;

  /** Answers the next `times` calls of `command` with the error text (or a custom answer). */
  failNext(command: string, error: string, times = 1): this {
    const queue = this.scripted.get(command) ?? [];
    for (let i = 0; i < times; i += 1) queue.push(error);
    this.scripted.set(command, queue);
    return this;
  }

  /** The next call of `command` runs `answer` instead of the built-in behaviour. */
  answerNext(command: string, answer: Answer): this {
    const queue = this.scripted.get(command) ?? [];
    queue.push(answer);
    this.scripted.set(command, queue);
    return this;
  }

  /** Behaves like a host that does not offer `command`. */
  withoutCommand(command: string): this {
    this.unknown.add(command);
    return this;
  }

  /** Calls of `command` wait until `release(command)`; they are recorded at once. */
  hold(command: string): this {
    this.holds.add(command);
    return this;
  }

  release(command: string): void {
    this.holds.delete(command);
    const waiting = this.held.get(command) ?? [];
    this.held.delete(command);
    for (const go of waiting) go();
  }

  /** Puts a session in place as another app would, without events. */
  seed(
    fields: Partial<HostSessionView> & { accessToken: string; refreshToken: string },
  ): HostSessionView {
    this.clock += 1;
    this.session = {
      loggedOut: false,
      idToken: null,
      expiresAt: Date.now() + 3_600_000,
      orgId: null,
      userKey: '',
      scopes: [],
      updatedBy: 'other-app',
      updatedAt: this.clock,
      ...fields,
    };
    return this.session;
  }

  commands(name?: string): RecordedCall[] {
    return name ? this.calls.filter((c) => c.command === name) : this.calls;
  }

  /** Delivers an event as the host's page bridge does: an object carrying event and payload. */
  emit(event: string, payload: unknown = null): void {
    for (const handler of [...(this.listeners.get(event) ?? [])]) handler({ event, payload });
  }

  listenerCount(event: string): number {
    return this.listeners.get(event)?.size ?? 0;
  }

  listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten> {
    const set = this.listeners.get(event) ?? new Set();
    set.add(handler);
    this.listeners.set(event, set);
    return Promise.resolve(() => {
      set.delete(handler);
    });
  }

  async invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
    this.calls.push({ command, args });
    if (this.holds.has(command)) {
      await new Promise<void>((go) => {
        const waiting = this.held.get(command) ?? [];
        waiting.push(go);
        this.held.set(command, waiting);
      });
    }
    // Host errors travel as plain strings, not Error objects.
    if (this.unknown.has(command)) throw HOST_ERRORS.unknownCommand(command);
    const next = this.scripted.get(command)?.shift();
    if (typeof next === 'string') throw next;
    if (next) return next(args);
    return this.builtIn(command, args);
  }

  private builtIn(command: string, args: Record<string, unknown>): unknown {
    switch (command) {
      case 'read_session_credential':
        return this.session ? { ...this.session } : null;
      case 'write_session_credential':
        return this.write(args);
      case 'clear_session_credential':
        this.session = { ...LOGGED_OUT };
        return null;
      case 'take_pending_sso_results':
      case 'take_pending_launcher_handoffs':
        return [];
      default:
        return null;
    }
  }

  private write(args: Record<string, unknown>): null {
    const guard = args.expectedSession as Record<string, unknown> | null | undefined;
    if (guard) {
      const stored = this.session && !this.session.loggedOut ? this.session : null;
      const fields = ['accessToken', 'refreshToken', 'userKey', 'updatedAt'] as const;
      const allAbsent = fields.every((f) => guard[f] === null || guard[f] === undefined);
      const accepted = allAbsent
        ? this.session === null
        : stored !== null && fields.every((f) => guard[f] === stored[f]);
      if (!accepted) throw HOST_ERRORS.sessionChanged;
    }
    this.clock += 1;
    this.session = {
      loggedOut: false,
      accessToken: String(args.accessToken),
      refreshToken: String(args.refreshToken),
      idToken: (args.idToken as string | null | undefined) ?? null,
      expiresAt: Number(args.expiresAt),
      orgId: (args.orgId as string | null | undefined) ?? null,
      userKey: (args.userKey as string | null | undefined) ?? '',
      scopes: (args.scopes as string[] | undefined) ?? [],
      updatedBy: String(args.updatedBy),
      updatedAt: this.clock,
    };
    return null;
  }
}

/** Installs a fresh fake host as `window.__TAVRIN__`; remove it with `uninstallFakeBridge`. */
export function installFakeBridge(): FakeBridge {
  const fake = new FakeBridge();
  window.__TAVRIN__ = fake;
  return fake;
}

export function uninstallFakeBridge(): void {
  delete window.__TAVRIN__;
}
