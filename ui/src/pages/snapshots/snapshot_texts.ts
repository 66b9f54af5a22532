import type { FieldValue, RestoreItem } from './snapshots_client';

const FIELD_KEYS: Record<string, string> = {
  campaignName: 'campaign_name',
  status: 'status',
  budgetAmount: 'budget',
  budgetType: 'budget_type',
  targetingType: 'targeting_type',
  startDate: 'start_date',
  endDate: 'end_date',
  biddingStrategy: 'bidding_strategy',
  placementBidding: 'placement_adjustments',
};

const REASON_KEYS: Record<string, string> = {
  平台更新接口暂不支持此字段: 'snapshot_reason_unsupported',
  活动已归档: 'snapshot_reason_archived',
  归档状态不可恢复: 'snapshot_reason_archive_restore',
};

const RESULT_KEYS: Record<string, string> = {
  pending: 'awaiting_confirmation',
  unknown: 'unknown_outcome',
  confirmed: 'acknowledged',
  reconciled_match: 'reconciled_current_values_match',
  reconciled_different: 'reconciled_current_values_differ',
};

type Translate = (key: string) => string;

/** A field's own text; fields the page does not know show by their raw name. */
export const fieldText = (field: string, t: Translate) =>
  FIELD_KEYS[field] ? t(FIELD_KEYS[field]) : field;

/** Reasons arrive in the platform's words; unknown ones are shown as sent. */
export const reasonText = (reason: string, t: Translate) =>
  REASON_KEYS[reason] ? t(REASON_KEYS[reason]) : reason;

export const historyResultText = (status: string | null | undefined, t: Translate) =>
  t(RESULT_KEYS[status ?? ''] ?? 'historical_record');

export const isUnconfirmedRestore = (status: string | null | undefined) =>
  status === 'pending' || status === 'unknown';

/**
 * Only the platform's confirmation reads as done; a field the service refused reads as not
 * restored; anything unsettled asks for reconciliation.
 */
export function restoreItemKey(item: RestoreItem): string {
  if (item.status === 'confirmed' && item.platformConfirmed) return 'confirmed_by_platform';
  if (item.status === 'confirmed') return 'local_draft_updated_only';
  if (item.status === 'failed') return 'restore_field_refused';
  return 'outcome_needs_reconciliation_check_restore_history';
}

type TranslateWith = (key: string, values?: Record<string, string>) => string;

/** A field's outcome in words, with the service's reason when it refused the field. */
export function restoreItemText(item: RestoreItem, t: TranslateWith): string {
  const key = restoreItemKey(item);
  if (key !== 'restore_field_refused') return t(key);
  return item.error ? t(key, { error: item.error }) : t('snapshot:restore_field_refused_plain');
}

export interface RestoreOutcome {
  items: RestoreItem[];
  /** False when the answer named no field: then every chosen field is unsettled. */
  reported: boolean;
}

const isItem = (item: unknown): item is RestoreItem =>
  typeof item === 'object' && item !== null && typeof (item as RestoreItem).field === 'string';

/**
 * The per-field outcomes of a restore answer. An answer that names no fields says nothing about
 * any of them, so each chosen field is shown as needing reconciliation.
 */
export function restoreOutcome(answer: unknown, chosen: string[]): RestoreOutcome {
  const items = (answer as { items?: unknown } | null)?.items;
  const read = Array.isArray(items) ? items.filter(isItem) : [];
  if (read.length > 0) return { items: read, reported: true };
  return {
    items: chosen.map((field) => ({ field, status: 'unknown', platformConfirmed: false })),
    reported: false,
  };
}

export function valueText(value: FieldValue | undefined): string {
  if (value === null || value === undefined) return '—';
  if (typeof value === 'object') return JSON.stringify(value);
  return String(value);
}

export const fieldListText = (fields: string[] | null | undefined, t: Translate) =>
  fields && fields.length > 0
    ? fields.map((field) => fieldText(field, t)).join('、')
    : t('snapshot:none');
