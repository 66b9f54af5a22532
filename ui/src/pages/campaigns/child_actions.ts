import type { PermissionChecker } from '../../auth';
import { isArchived, type AdTypeCode } from './ad_types';

/** The child objects a workbench row can be. */
export type ChildKind = 'group' | 'ad' | 'keyword' | 'target';

export interface ChildRow {
  id: string;
  state?: string | null;
  level?: string | null;
  name?: string | null;
  keywordText?: string | null;
  targetValue?: string | null;
  sku?: string | null;
  asin?: string | null;
  bid?: number | string | null;
  defaultBid?: number | string | null;
}

/** What one row offers; `notice` replaces every button where nothing may be done. */
export interface RowCapability {
  editName: boolean;
  editBid: boolean;
  toggle: boolean;
  archive: boolean;
  notice?: 'sbAds' | 'campaignNegativeTarget';
}

const NOTHING: RowCapability = { editName: false, editBid: false, toggle: false, archive: false };

/** The permission prefix of each kind: edits and pauses add ":manage", archiving ":delete". */
export const PERMISSION_PREFIX: Record<ChildKind, string> = {
  group: 'ads:ad-group',
  ad: 'ads:ad',
  target: 'ads:product-target',
  keyword: 'ads:campaign',
};

/** The endpoint family of each kind under "/ads". */
export const CHILD_RESOURCE: Record<ChildKind, string> = {
  group: 'ad-groups',
  ad: 'product-ads',
  keyword: 'keywords',
  target: 'product-targets',
};

/** What the ad type allows on a row of this kind, before permissions and state are counted. */
export function allowedActions(
  kind: ChildKind,
  code: AdTypeCode,
  negative: boolean,
  row: Pick<ChildRow, 'level'>,
): RowCapability {
  const level = row.level ?? 'adgroup';
  switch (kind) {
    case 'group':
      return { editName: true, editBid: code !== 'sb', toggle: true, archive: true };
    case 'ad':
      return code === 'sb'
        ? { ...NOTHING, notice: 'sbAds' }
        : { ...NOTHING, toggle: true, archive: true };
    case 'keyword':
      if (!negative) return { editName: false, editBid: true, toggle: true, archive: true };
      return { ...NOTHING, toggle: code !== 'sb', archive: true };
    case 'target':
      if (!negative) return { editName: false, editBid: true, toggle: true, archive: true };
      if (code === 'sd' && level === 'campaign')
        return { ...NOTHING, notice: 'campaignNegativeTarget' };
      return { ...NOTHING, toggle: true, archive: true };
  }
}

/** The actions a user may take on a row now: allowed, permitted, and never on archived rows. */
export function rowCapability(
  kind: ChildKind,
  code: AdTypeCode,
  negative: boolean,
  row: ChildRow,
  permissions: Pick<PermissionChecker, 'has'>,
): RowCapability {
  const allowed = allowedActions(kind, code, negative, row);
  if (allowed.notice) return allowed;
  const prefix = PERMISSION_PREFIX[kind];
  const manage = permissions.has(`${prefix}:manage`) && !isArchived(row.state);
  const remove = permissions.has(`${prefix}:delete`) && !isArchived(row.state);
  return {
    editName: allowed.editName && manage,
    editBid: allowed.editBid && manage,
    toggle: allowed.toggle && manage,
    archive: allowed.archive && remove,
  };
}

/** How a row is named in dialogs: its name, keyword, target value, SKU, ASIN, else its id. */
export function childLabel(row: ChildRow): string {
  for (const value of [row.name, row.keywordText, row.targetValue, row.sku, row.asin]) {
    if (value !== null && value !== undefined && String(value) !== '') return String(value);
  }
  return row.id;
}

export const isEnabled = (state: string | null | undefined) =>
  (state ?? '').toLowerCase() === 'enabled';

export type ChildEditError = 'childEdit.invalidName' | 'childEdit.invalidBid';

/**
 * The PATCH body of an edit, or the key of the sentence that says why it cannot be sent: the
 * trimmed name holds 1 to 256 characters, the bid is a finite number above 0.
 */
export function editBody(
  kind: ChildKind,
  fields: { name?: string; bid?: string },
  editable: { name: boolean; bid: boolean },
): { ok: true; body: Record<string, unknown> } | { ok: false; error: ChildEditError } {
  const body: Record<string, unknown> = {};
  if (editable.name) {
    const name = (fields.name ?? '').trim();
    if (name.length < 1 || name.length > 256) return { ok: false, error: 'childEdit.invalidName' };
    body.name = name;
  }
  if (editable.bid) {
    const text = (fields.bid ?? '').trim();
    const value = text === '' ? NaN : Number(text);
    if (!Number.isFinite(value) || value <= 0) return { ok: false, error: 'childEdit.invalidBid' };
    body[kind === 'group' ? 'defaultBid' : 'bid'] = value;
  }
  return { ok: true, body };
}
