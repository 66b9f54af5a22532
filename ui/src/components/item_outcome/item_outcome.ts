// What happened to each item of a platform-changing operation (bulk edits, creation jobs,
// snapshot restores, insight actions), in one type with one reading.

export type ItemStatus = 'succeeded' | 'failed' | 'skipped' | 'unknown';

export interface ItemOutcome {
  id: string;
  status: ItemStatus;
  /** Amazon confirmed the change, as opposed to a change the service only recorded. */
  platformConfirmed: boolean;
  error?: string;
}

/** How an outcome reads to the user. */
export type OutcomeKind = 'confirmed' | 'localOnly' | 'failed' | 'skipped' | 'unknown';

export interface BulkResult {
  updated: number;
  failed: number;
  skipped: number;
  items?: ItemOutcome[];
}

const STATUSES: readonly string[] = ['succeeded', 'failed', 'skipped', 'unknown'];

/**
 * One item as the service sent it. An item whose status is missing or unrecognised is `unknown`:
 * it may or may not have been applied, so it is never shown as done.
 */
export function readItemOutcome(raw: unknown): ItemOutcome {
  const item = (raw && typeof raw === 'object' ? raw : {}) as Record<string, unknown>;
  const status =
    typeof item.status === 'string' && STATUSES.includes(item.status) ? item.status : 'unknown';
  const error = typeof item.error === 'string' && item.error !== '' ? item.error : undefined;
  return {
    id: item.id === undefined || item.id === null ? '' : String(item.id),
    status: status as ItemStatus,
    platformConfirmed: item.platformConfirmed === true,
    ...(error !== undefined ? { error } : {}),
  };
}

export function outcomeKind(outcome: ItemOutcome): OutcomeKind {
  if (outcome.status === 'succeeded') return outcome.platformConfirmed ? 'confirmed' : 'localOnly';
  return outcome.status;
}

/** Only a change Amazon confirmed counts as done; everything else asks for attention. */
export function isConfirmed(outcome: ItemOutcome): boolean {
  return outcomeKind(outcome) === 'confirmed';
}

/** Outcomes that must be verified before anything is submitted again. */
export function needsVerification(outcome: ItemOutcome): boolean {
  return outcome.status === 'unknown';
}

function count(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

/** A bulk result as the service sent it; `items` stays absent when the service sent none. */
export function readBulkResult(raw: unknown): BulkResult {
  const answer = (raw && typeof raw === 'object' ? raw : {}) as Record<string, unknown>;
  return {
    updated: count(answer.updated),
    failed: count(answer.failed),
    skipped: count(answer.skipped),
    ...(Array.isArray(answer.items) ? { items: answer.items.map(readItemOutcome) } : {}),
  };
}
