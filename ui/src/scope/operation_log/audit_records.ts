import { apiRequest, readList, withQuery } from '../../api';

/** One recorded change of an advertising object. */
export interface AuditRecord {
  id: string | number;
  entityKind?: string | null;
  entityId?: string | number | null;
  action?: string | null;
  source?: string | null;
  performedAt?: string | number | null;
  performedBy?: string | null;
  result?: string | null;
  beforeData?: Record<string, unknown> | null;
  afterData?: Record<string, unknown> | null;
}

export const AUDIT_LOG_LIMIT = 200;

export interface AuditLogFilter {
  accountId?: string | null;
  entityKind?: string | null;
  entityId?: string | null;
}

/** GET "/ads/audit-log": the latest records, newest first as the service orders them. */
export async function fetchAuditLog(filter: AuditLogFilter): Promise<AuditRecord[]> {
  return readList<AuditRecord>(
    await apiRequest(
      withQuery('/ads/audit-log', {
        accountId: filter.accountId,
        entityKind: filter.entityKind,
        entityId: filter.entityId,
        limit: AUDIT_LOG_LIMIT,
      }),
    ),
  );
}

/** The fields a change is judged by, in the order they are shown. */
export const BUSINESS_FIELDS = [
  'campaignName',
  'name',
  'state',
  'status',
  'budgetAmount',
  'budgetType',
  'bid',
  'defaultBid',
  'keywordText',
  'matchType',
  'isEnabled',
  'biddingStrategy',
  'startDate',
  'endDate',
  'portfolioId',
  'placementBidding',
  'targetKind',
  'targetValue',
  'snapshotName',
] as const;

export type SourceTab = 'all' | 'manual' | 'rule' | 'ai';
export const SOURCE_TABS: SourceTab[] = ['all', 'manual', 'rule', 'ai'];

/** The `ui` key of each tab's label. */
export const TAB_LABELS: Record<SourceTab, string> = {
  all: 'all',
  manual: 'manual',
  rule: 'rules',
  ai: 'ai_proposal_execution',
};

function textOf(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

/** Who made the change: the record's source, else the one in its after-data; automation is a rule. */
export function effectiveSource(record: AuditRecord): string {
  const source = textOf(record.source) ?? textOf(record.afterData?.source) ?? 'unknown';
  return source === 'automation' ? 'rule' : source;
}

/** The label of a source: a `ui` key for the known ones, else the raw value. */
export function sourceLabel(source: string): { key: string } | { text: string } {
  const keys: Record<string, string> = {
    manual: 'manual',
    rule: 'rules',
    ai: 'ai_proposal_execution',
    unknown: 'source_not_recorded',
  };
  return keys[source] ? { key: keys[source] } : { text: source };
}

export interface FieldChange {
  field: string;
  before: unknown;
  after: unknown;
}

function objectOf(value: unknown): Record<string, unknown> {
  return value && typeof value === 'object' && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : {};
}

/** The business fields whose JSON text differs between before and after. */
export function changedFields(record: AuditRecord): FieldChange[] {
  const before = objectOf(record.beforeData);
  const after = objectOf(record.afterData);
  const changes: FieldChange[] = [];
  for (const field of BUSINESS_FIELDS) {
    const was = before[field] ?? null;
    const is = after[field] ?? null;
    if (JSON.stringify(was) !== JSON.stringify(is)) changes.push({ field, before: was, after: is });
  }
  return changes;
}

/** A value for display: "—" when null, JSON text for objects, plain text otherwise. */
export function displayValue(value: unknown): string {
  if (value === null || value === undefined) return '—';
  if (typeof value === 'object') return JSON.stringify(value);
  return String(value);
}

/** The records of a tab whose entity id, kind and action contain the filter text. */
export function visibleRecords(
  records: readonly AuditRecord[],
  tab: SourceTab,
  filter: string,
): AuditRecord[] {
  const wanted = filter.trim().toLowerCase();
  return records.filter((record) => {
    if (tab !== 'all' && effectiveSource(record) !== tab) return false;
    if (wanted === '') return true;
    const text = [record.entityId ?? '', record.entityKind ?? '', record.action ?? '']
      .join(' ')
      .toLowerCase();
    return text.includes(wanted);
  });
}

/** Short date and medium time in the zone; "—" without a usable time. */
export function formatLogTime(value: unknown, zone: string, language: string): string {
  if (value === null || value === undefined || value === '') return '—';
  const instant = new Date(typeof value === 'number' ? value : String(value));
  if (Number.isNaN(instant.getTime())) return '—';
  const format = (timeZone: string) =>
    new Intl.DateTimeFormat(language, { dateStyle: 'short', timeStyle: 'medium', timeZone }).format(
      instant,
    );
  try {
    return format(zone);
  } catch {
    return format('UTC');
  }
}

/** The zone of the viewer's system. */
export function viewerZone(): string {
  return Intl.DateTimeFormat().resolvedOptions().timeZone || 'UTC';
}
