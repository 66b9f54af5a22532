import { HOST_COMMANDS, hasHostBridge, hostErrorText, invoke } from '../host';
import { recordUserKey, userKeyOf, type TokenRecord } from './token_record';

/** What `read_session_credential` answers when a session (or a sign-out) is stored. */
export interface HostSessionView {
  loggedOut: boolean;
  accessToken: string;
  refreshToken: string;
  idToken: string | null;
  expiresAt: number;
  orgId: string | null;
  userKey: string;
  scopes: string[];
  updatedBy?: string;
  updatedAt: number;
}

/** What the writer believes the host holds; all four null means "no session". */
export interface SessionWriteGuard {
  accessToken: string | null;
  refreshToken: string | null;
  userKey: string | null;
  updatedAt: number | null;
}

export const EMPTY_GUARD: SessionWriteGuard = {
  accessToken: null,
  refreshToken: null,
  userKey: null,
  updatedAt: null,
};

export function guardOf(view: HostSessionView | null): SessionWriteGuard {
  if (!view) return { ...EMPTY_GUARD };
  return {
    accessToken: view.accessToken,
    refreshToken: view.refreshToken,
    userKey: view.userKey,
    updatedAt: view.updatedAt,
  };
}

/** The user key of a host view, computed the UI's way from its token and organisation. */
export function viewUserKey(view: HostSessionView): string {
  return userKeyOf(view.accessToken, view.orgId);
}

const UNKNOWN_COMMAND = /unknown command|command .*not found|not found.*command/i;
const LOCK_BUSY = 'session lock busy';
/** Waits between attempts of a host write that met a busy lock. */
export const LOCK_RETRY_DELAYS_MS = [100, 200] as const;

function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

function writerName(): string {
  const host = typeof window === 'undefined' ? '' : window.location.hostname;
  return host !== '' ? host : 'desktop';
}

export function writeArguments(
  record: TokenRecord,
  guard?: SessionWriteGuard,
): Record<string, unknown> {
  return {
    accessToken: record.accessToken,
    refreshToken: record.refreshToken,
    idToken: record.idToken !== '' ? record.idToken : null,
    expiresAt: record.expiresAt,
    orgId: record.orgId !== '' ? record.orgId : null,
    scopes: Array.isArray(record.scopes) ? record.scopes : [],
    userKey: recordUserKey(record),
    updatedBy: writerName(),
    ...(guard ? { expectedSession: guard } : {}),
  };
}

function asView(value: unknown): HostSessionView | null {
  return value && typeof value === 'object' ? (value as HostSessionView) : null;
}

/**
 * The ordered channel to the host's session commands. Writes run one after another (a failed
 * write does not block the next); reads wait for every write issued before them.
 */
export class HostSessionChannel {
  private m_last: Promise<void> = Promise.resolve();

  /** The most recent write; rejects when that write failed. */
  get lastWrite(): Promise<void> {
    return this.m_last;
  }

  write(record: TokenRecord, guard?: SessionWriteGuard): Promise<void> {
    return this.enqueue(HOST_COMMANDS.writeSessionCredential, writeArguments(record, guard));
  }

  clear(): Promise<void> {
    return this.enqueue(HOST_COMMANDS.clearSessionCredential, {});
  }

  /** The host's view; null without a bridge or when the host does not offer the command. */
  async read(): Promise<HostSessionView | null> {
    if (!hasHostBridge()) return null;
    await this.m_last.catch(() => {});
    try {
      return asView(await invoke(HOST_COMMANDS.readSessionCredential));
    } catch (error) {
      if (UNKNOWN_COMMAND.test(hostErrorText(error))) return null;
      throw error;
    }
  }

  private enqueue(command: string, args: Record<string, unknown>): Promise<void> {
    const next = this.m_last.catch(() => {}).then(() => attempt(command, args));
    // Mark as handled here; whoever awaits the write still sees its failure.
    next.catch(() => {});
    this.m_last = next;
    return next;
  }
}

async function attempt(command: string, args: Record<string, unknown>): Promise<void> {
  if (!hasHostBridge()) return;
  for (let round = 0; ; round += 1) {
    try {
      await invoke(command, args);
      return;
    } catch (error) {
      const text = hostErrorText(error);
      // A host without the credential commands: the UI works from its own storage.
      if (UNKNOWN_COMMAND.test(text)) return;
      if (text.includes(LOCK_BUSY) && round < LOCK_RETRY_DELAYS_MS.length) {
        await sleep(LOCK_RETRY_DELAYS_MS[round]);
        continue;
      }
      throw error;
    }
  }
}
