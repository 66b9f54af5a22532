import { apiRequest, path, readList, withQuery } from '../../api';

export const SNAPSHOT_CREATE = 'ads:snapshot:create';
export const SNAPSHOT_MANAGE = 'ads:snapshot:manage';
export const CAMPAIGN_MANAGE = 'ads:campaign:manage';

export const SNAPSHOTS_KEY = 'snapshots';
export const SNAPSHOT_CAMPAIGNS_KEY = 'snapshot-campaigns';
export const SNAPSHOT_HISTORY_KEY = 'snapshot-history';
export const SNAPSHOT_PREVIEW_KEY = 'snapshot-preview';

export interface Snapshot {
  id: string;
  snapshotName: string;
  snapshotKind?: string | null;
  relatedCampaignId?: string | null;
  snapshotData?: { sourceUpdatedAt?: string | null } | null;
  createdBy?: string | null;
  notes?: string | null;
}

export type FieldValue = string | number | boolean | object | null;

export interface PreviewRow {
  field: string;
  current: FieldValue;
  saved: FieldValue;
  changed: boolean;
  restorable: boolean;
  reason?: string | null;
}

export interface RestorePreview {
  campaignName?: string | null;
  expectedVersion: string;
  rows: PreviewRow[];
}

export interface RestoreItem {
  field: string;
  status: string;
  platformConfirmed: boolean;
  /** Why the service did not restore the field, when it did not. */
  error?: string | null;
}

export interface RestoreResult {
  items: RestoreItem[];
}

export type RestoreStatus =
  'pending' | 'unknown' | 'confirmed' | 'reconciled_match' | 'reconciled_different';

export interface RestoreHistoryEntry {
  id: string;
  performedAt?: string | null;
  entityId?: string | null;
  performedBy?: string | null;
  afterData?: {
    snapshotId?: string | null;
    status?: string | null;
    pushedFields?: string[] | null;
    localOnlyFields?: string[] | null;
  } | null;
}

export interface SnapshotCampaign {
  id: string;
  campaignName?: string | null;
}

/** The account's snapshots; never asked without an account. */
export async function fetchSnapshots(accountId: string): Promise<Snapshot[]> {
  return readList<Snapshot>(await apiRequest(withQuery('/ads/snapshots', { accountId })));
}

export async function fetchSnapshotCampaigns(accountId: string): Promise<SnapshotCampaign[]> {
  return readList<SnapshotCampaign>(await apiRequest(withQuery('/ads/campaigns', { accountId })));
}

export async function fetchRestoreHistory(accountId: string): Promise<RestoreHistoryEntry[]> {
  return readList<RestoreHistoryEntry>(
    await apiRequest(withQuery('/ads/snapshots/history', { accountId })),
  );
}

export const fetchRestorePreview = (snapshotId: string) =>
  apiRequest<RestorePreview>(path`/ads/snapshots/${snapshotId}/preview`);

export interface NewSnapshot {
  snapshotName: string;
  campaignId: string;
  accountId: string;
  notes: string;
}

export const createSnapshot = (input: NewSnapshot) =>
  apiRequest<Snapshot>('/ads/snapshots', { method: 'POST', body: JSON.stringify(input) });

export interface RestoreRequest {
  snapshotId: string;
  fields: string[];
  expectedVersion: string;
  requestKey: string;
}

// The answer is read defensively (see `restoreOutcome`): it may lack `items`.
export const restoreSnapshot = ({ snapshotId, ...rest }: RestoreRequest) =>
  apiRequest<Partial<RestoreResult> | null>(path`/ads/snapshots/${snapshotId}/restore`, {
    method: 'POST',
    body: JSON.stringify({
      fields: rest.fields,
      expectedVersion: rest.expectedVersion,
      confirmed: true,
      requestKey: rest.requestKey,
    }),
  });

export const reconcileRestore = (snapshotId: string, historyId: string) =>
  apiRequest<RestoreHistoryEntry>(
    path`/ads/snapshots/${snapshotId}/restores/${historyId}/reconcile`,
    { method: 'POST', body: JSON.stringify({ confirmed: true }) },
  );
