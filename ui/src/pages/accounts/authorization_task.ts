import { sessionRecord, type SessionRecord } from '../../api';
import { secondsLeft } from '../../scope';

export type AuthorizationMode = 'seller' | 'manual';

export const TERMINAL_STATUSES = ['completed', 'failed', 'expired'] as const;

/** The one authorization request the page follows. */
export interface AuthorizationTask {
  shopId: string;
  requestId: string;
  expiresAt: number;
  mode: AuthorizationMode;
  status: string;
  message?: string;
}

/** What survives a reload of the window. */
export interface StoredTask {
  shopId: string;
  requestId: string;
  expiresAt: number;
  mode: AuthorizationMode;
}

const REQUEST_ID = /^[A-Za-z0-9_-]{43}$/;

/** The answer of a start that this page can follow: both id and expiry are there. */
export const START_UNSUPPORTED = '生产服务尚未支持统一授权进度，请先更新 Ads 授权接口。';

export function isTerminal(status: string | undefined): boolean {
  return (TERMINAL_STATUSES as readonly string[]).includes(status ?? '');
}

/** A running task: one that still moves (polling, row buttons disabled). */
export function isRunning(task: AuthorizationTask | null): task is AuthorizationTask {
  return task !== null && !isTerminal(task.status);
}

function isStoredTask(value: unknown): value is StoredTask {
  if (!value || typeof value !== 'object') return false;
  const v = value as Record<string, unknown>;
  return (
    typeof v.shopId === 'string' &&
    typeof v.requestId === 'string' &&
    REQUEST_ID.test(v.requestId) &&
    typeof v.expiresAt === 'number' &&
    Number.isFinite(v.expiresAt)
  );
}

/** The stored task of an organisation ("none" without one), kept for this window's session. */
export function storedTaskRecord(orgId: string | null): SessionRecord<StoredTask> {
  return sessionRecord(`ads.authorization.${orgId || 'none'}`, isStoredTask);
}

/** A stored task as the page resumes it: waiting for the seller until the service says more. */
export function restoredTask(stored: StoredTask | null): AuthorizationTask | null {
  if (!stored) return null;
  return {
    shopId: stored.shopId,
    requestId: stored.requestId,
    expiresAt: stored.expiresAt,
    mode: stored.mode === 'manual' ? 'manual' : 'seller',
    status: 'awaiting_seller',
  };
}

export function storedOf(task: AuthorizationTask): StoredTask {
  return {
    shopId: task.shopId,
    requestId: task.requestId,
    expiresAt: task.expiresAt,
    mode: task.mode,
  };
}

/** The step the progress dialog marks as current (earlier ones are done). */
export function currentStep(status: string): number {
  if (status === 'completed') return 2;
  if (status === 'processing' || status === 'awaiting_consent') return 1;
  return 0;
}

/** The dialog heading's key under "unified". */
export function headingKey(task: AuthorizationTask): string {
  if (task.mode === 'manual' && task.status === 'awaiting_seller') return 'unified.manualTitle';
  return `unified.status.${task.status}`;
}

/** The dialog's explanation: a failure's own message, else the hint for the state. */
export function hintOf(task: AuthorizationTask): { key: string } | { text: string } {
  if (task.status === 'failed' && task.message) return { text: task.message };
  const byStatus: Record<string, string> = {
    processing: 'unified.processingHint',
    completed: 'unified.completeHint',
    expired: 'unified.expiredHint',
    failed: 'unified.failedHint',
    launch_failed: 'unified.launchFailedHint',
  };
  if (byStatus[task.status]) return { key: byStatus[task.status] };
  if (task.mode === 'manual') return { key: 'unified.manualHint' };
  if (task.status === 'awaiting_consent') return { key: 'unified.waitHint' };
  return { key: 'unified.sellerHint' };
}

/** Minutes and two-digit seconds of the whole seconds left (rounded up, never below 0). */
export function remainingText(expiresAt: number, now: number): string {
  return clockText(secondsLeft(expiresAt, now));
}

export function clockText(seconds: number): string {
  const whole = Math.max(0, Math.ceil(seconds));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
}
