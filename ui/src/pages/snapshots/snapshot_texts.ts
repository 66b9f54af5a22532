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

/** Only the platform's confirmation reads as done; anything unsettled asks for reconciliation. */
export function restoreItemKey(item: RestoreItem): string {
  if (item.status === 'confirmed' && item.platformConfirmed) return 'confirmed_by_platform';
  if (item.status === 'confirmed') return 'local_draft_updated_only';
  return 'outcome_needs_reconciliation_check_restore_history';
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
