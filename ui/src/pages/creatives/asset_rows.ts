export const CREATIVE_KINDS = ['image', 'video', 'hsa_headline', 'hsa_video', 'sd_image'] as const;

export interface LocalCreative {
  id: string;
  amazonCreativeId?: string | null;
  creativeKind?: string | null;
  s3Url?: string | null;
  thumbnailUrl?: string | null;
  widthPx?: number | null;
  heightPx?: number | null;
  durationSeconds?: number | null;
  approvalStatus?: string | null;
  rejectionReason?: string | null;
  updatedAt?: string | number | null;
}

/** A row of the library: a local record, or a platform asset read into the same fields. */
export interface AssetRow extends LocalCreative {
  creativeKind: string;
  platform: boolean;
}

export type AssetView = 'image' | 'video' | 'list';

type Loose = Record<string, unknown>;

const text = (value: unknown): string | null =>
  typeof value === 'string' && value !== '' ? value : null;

const idText = (value: unknown): string | null =>
  typeof value === 'number' && Number.isFinite(value) ? String(value) : text(value);

const numberOf = (value: unknown): number | null => {
  if (typeof value === 'number' && Number.isFinite(value)) return value;
  if (typeof value === 'string' && value.trim() !== '' && Number.isFinite(Number(value)))
    return Number(value);
  return null;
};

const firstNumber = (...values: unknown[]): number | null => {
  for (const value of values) {
    const n = numberOf(value);
    if (n !== null) return n;
  }
  return null;
};

const objectOf = (value: unknown): Loose =>
  value && typeof value === 'object' && !Array.isArray(value) ? (value as Loose) : {};

/** A platform asset as a library row; Amazon's field names vary between answers. */
export function platformRow(asset: Loose): AssetRow {
  const id = idText(asset.assetId) ?? idText(asset.id) ?? '';
  const type = text(asset.assetType) ?? text(asset.type) ?? 'image';
  const meta = objectOf(asset.fileMetadata);
  return {
    id,
    amazonCreativeId: id,
    creativeKind: type.toLowerCase().includes('video') ? 'video' : 'image',
    thumbnailUrl: text(asset.thumbnailUrl),
    s3Url:
      text(objectOf(asset.storageLocationUrls).defaultUrl) ??
      text(asset.url) ??
      text(asset.assetUrl),
    widthPx: firstNumber(meta.width, asset.width, asset.widthPx),
    heightPx: firstNumber(meta.height, asset.height, asset.heightPx),
    durationSeconds: firstNumber(meta.duration, asset.duration, asset.durationSeconds),
    approvalStatus: text(asset.status) ?? text(asset.approvalStatus),
    updatedAt: text(asset.updatedAt) ?? idText(asset.lastUpdatedTime),
    platform: true,
  };
}

export function localRow(record: LocalCreative): AssetRow {
  return { ...record, creativeKind: record.creativeKind ?? '', platform: false };
}

export const isVideoKind = (kind: string | null | undefined) =>
  (kind ?? '').toLowerCase().includes('video');

/** The rows a view shows for a search text: local records first, then platform rows. */
export function visibleRows(
  local: readonly LocalCreative[],
  platform: readonly AssetRow[],
  view: AssetView,
  search: string,
): AssetRow[] {
  const wanted = search.trim().toLowerCase();
  return [...local.map(localRow), ...platform].filter((row) => {
    if (view === 'image' && isVideoKind(row.creativeKind)) return false;
    if (view === 'video' && !isVideoKind(row.creativeKind)) return false;
    if (wanted === '') return true;
    const haystack = [row.id, row.amazonCreativeId, row.creativeKind, row.approvalStatus]
      .map((part) => part ?? '')
      .join(' ')
      .toLowerCase();
    return haystack.includes(wanted);
  });
}

const STATUS_KEYS: Record<string, string> = {
  approved: 'approved',
  rejected: 'rejected',
  draft: 'draft',
  pending: 'pending_review',
  ACTIVE: 'asset_available_ads_reviewed_separately',
  PROCESSING: 'processing_asset',
  INACTIVE: 'asset_unavailable',
};

export type StatusLabel =
  { key: string; color: 'green' | 'red' | 'gray' } | { raw: string; color: 'gray' };

/** The chip of a status: a known one by its text key, else the raw value ("unknown" for none). */
export function statusLabel(status: string | null | undefined): StatusLabel {
  if (!status) return { key: 'unknown', color: 'gray' };
  const key = STATUS_KEYS[status];
  if (key === undefined) return { raw: status, color: 'gray' };
  return { key, color: status === 'approved' ? 'green' : status === 'rejected' ? 'red' : 'gray' };
}

/** "1920 × 1080 · 15s", or null when there is no size (the caller says so in words). */
export function sizeText(row: Pick<AssetRow, 'widthPx' | 'heightPx'>): string | null {
  if (row.widthPx === null || row.widthPx === undefined) return null;
  if (row.heightPx === null || row.heightPx === undefined) return null;
  return `${row.widthPx} × ${row.heightPx}`;
}

export function durationText(row: Pick<AssetRow, 'durationSeconds'>): string | null {
  const duration = row.durationSeconds;
  return duration === null || duration === undefined ? null : ` · ${duration}s`;
}

/** The fields of the edit dialog, as typed. */
export interface CreativeForm {
  creativeKind: string;
  s3Url: string;
  thumbnailUrl: string;
  widthPx: string;
  heightPx: string;
  durationSeconds: string;
}

const TEXT_FIELDS = ['s3Url', 'thumbnailUrl'] as const;
const NUMBER_FIELDS = ['widthPx', 'heightPx', 'durationSeconds'] as const;

export function creativeForm(record: LocalCreative): CreativeForm {
  const shown = (value: unknown) => (value === null || value === undefined ? '' : String(value));
  return {
    creativeKind: record.creativeKind ?? 'image',
    s3Url: shown(record.s3Url),
    thumbnailUrl: shown(record.thumbnailUrl),
    widthPx: shown(record.widthPx),
    heightPx: shown(record.heightPx),
    durationSeconds: shown(record.durationSeconds),
  };
}

/**
 * The PATCH body: the kind always, every other field only when it differs from the record, an
 * emptied field as null so the service clears it rather than keeping the old value.
 */
export function creativeChanges(
  record: LocalCreative,
  form: CreativeForm,
): Record<string, unknown> {
  const changes: Record<string, unknown> = { creativeKind: form.creativeKind };
  for (const field of TEXT_FIELDS) {
    const value = form[field] === '' ? null : form[field];
    if (value !== (record[field] ?? null)) changes[field] = value;
  }
  for (const field of NUMBER_FIELDS) {
    const entered = form[field].trim();
    const value = entered === '' ? null : Number(entered);
    if (value !== null && !Number.isFinite(value)) continue;
    if (value !== (record[field] ?? null)) changes[field] = value;
  }
  return changes;
}
