import type {
  CreativeProperties,
  CreativeType,
  CreativeVersion,
  ModerationReason,
  ModerationRecord,
} from './sb_creatives_client';

/** A subpage of a store spotlight as the dialog edits it. */
export interface SubpageDraft {
  pageTitle: string;
  url: string;
}

/** The create dialog's form; every type uses the fields it needs. */
export interface CreativeForm {
  brandName: string;
  brandLogoAssetId: string;
  videoAssetId: string;
  customImageAssetId: string;
  headlineText: string;
  asins: string[];
  subpages: SubpageDraft[];
}

export const EMPTY_FORM: CreativeForm = {
  brandName: '',
  brandLogoAssetId: '',
  videoAssetId: '',
  customImageAssetId: '',
  headlineText: '',
  asins: [],
  subpages: [],
};

/** A locale key with its namespace, e.g. "creative:sb.validate.accountRequired". */
export type TextKey = string;

const text = (value: unknown): string => (typeof value === 'string' ? value : '');

/** The form a version's properties prefill. */
export function formFrom(properties: CreativeProperties | null | undefined): CreativeForm {
  if (!properties) return EMPTY_FORM;
  return {
    brandName: text(properties.brandName),
    brandLogoAssetId: text(properties.brandLogoAssetId),
    videoAssetId: text(properties.videoAssetIds?.[0]),
    customImageAssetId: text(properties.customImageAssetId),
    headlineText: text(properties.headline),
    asins: (properties.asins ?? []).filter((asin) => typeof asin === 'string'),
    subpages: (properties.subpages ?? []).map((page) => ({
      pageTitle: text(page.pageTitle),
      url: text(page.url) || text(page.storePageUrl),
    })),
  };
}

const blank = (value: string) => value.trim() === '';

/** The first check a form fails, in the order the dialog tests them; null when it may be sent. */
export function validateCreative(
  type: CreativeType,
  form: CreativeForm,
  accountId: string | null,
): TextKey | null {
  const account = !accountId;
  switch (type) {
    case 'brandVideo':
      if (account) return 'creative:sb.validate.accountRequired';
      if (blank(form.brandName)) return 'creative:sb.validate.brandNameRequired';
      if (blank(form.videoAssetId)) return 'creative:sb.validate.videoAssetRequired';
      if (blank(form.brandLogoAssetId)) return 'creative:sb.validate.brandLogoRequired';
      if (form.asins.length < 1) return 'creative:sb.validate.asinMin1';
      return null;
    case 'productCollection':
      if (account) return 'ui:select_an_ad_account';
      if (blank(form.brandName)) return 'ui:brand_name_is_required';
      if (blank(form.brandLogoAssetId)) return 'ui:brand_logo_asset_id_is_required';
      // A collection shows three products; fewer would be refused by Amazon after all the work.
      if (form.asins.length !== 3) return 'creative:sb.validate.asinExactly3';
      return null;
    case 'storeSpotlight':
      if (account) return 'ui:select_an_ad_account';
      if (blank(form.brandName)) return 'ui:brand_name_is_required';
      if (blank(form.brandLogoAssetId)) return 'ui:brand_logo_asset_id_is_required';
      if (form.subpages.length < 3) return 'ui:store_spotlight_requires_at_least_3_subpages';
      return null;
    case 'video':
      if (account) return 'ui:select_an_ad_account';
      if (blank(form.videoAssetId)) return 'ui:video_asset_id_is_required';
      return null;
  }
}

/** The request body of a valid form: values as entered, empty optional ids left out. */
export function creativeBody(
  type: CreativeType,
  form: CreativeForm,
  accountId: string,
  adId: string,
): Record<string, unknown> {
  const base = { accountId, adId };
  if (type === 'video') return { ...base, videoAssetIds: [form.videoAssetId] };
  const brand = {
    ...base,
    brandName: form.brandName,
    brandLogoAssetID: form.brandLogoAssetId,
    ...(form.headlineText !== '' ? { headlineText: form.headlineText } : {}),
  };
  if (type === 'brandVideo')
    return { ...brand, videoAssetIds: [form.videoAssetId], asins: form.asins };
  if (type === 'productCollection')
    return {
      ...brand,
      ...(form.customImageAssetId.trim() !== ''
        ? { customImageAssetID: form.customImageAssetId }
        : {}),
      asins: form.asins,
    };
  return {
    ...brand,
    subpages: form.subpages.map((page) => ({ pageTitle: page.pageTitle, storePageUrl: page.url })),
  };
}

/** Adds an entry to the ASIN list: trimmed and in capitals; empty ignored; a repeat refused. */
export function addAsin(
  asins: readonly string[],
  entry: string,
): { asins: string[] } | { error: TextKey } | null {
  const asin = entry.trim().toUpperCase();
  if (asin === '') return null;
  if (asins.includes(asin)) return { error: 'creative:sb.fields.asinExists' };
  return { asins: [...asins, asin] };
}

/** Adds a store subpage when both title and address are given. */
export function addSubpage(
  pages: readonly SubpageDraft[],
  title: string,
  url: string,
): { subpages: SubpageDraft[] } | { error: TextKey } {
  const pageTitle = title.trim();
  const address = url.trim();
  if (pageTitle === '' || address === '')
    return { error: 'creative:sb.validate.pageFieldsRequired' };
  return { subpages: [...pages, { pageTitle, url: address }] };
}

const firstText = (...values: unknown[]): string | null => {
  for (const value of values) {
    if (typeof value === 'string' && value !== '') return value;
    if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  }
  return null;
};

export const versionLabel = (version: CreativeVersion) =>
  firstText(version.creativeVersion, version.creativeId) ?? '-';

export const versionName = (version: CreativeVersion) =>
  firstText(
    version.creativeProperties?.headline,
    version.name,
    version.headlineText,
    version.creativeProperties?.brandName,
    version.brandName,
  ) ?? '-';

export const versionStatus = (version: CreativeVersion) =>
  firstText(version.state, version.creativeStatus);

export const versionTime = (version: CreativeVersion) =>
  firstText(
    version.lastUpdateTime,
    version.lastUpdatedDateTime,
    version.lastUpdatedDate,
    version.creationDate,
  );

export type ReviewTone = 'success' | 'danger' | 'warning';

/** The review chip's tone: approved or published succeed, rejected fails, anything else waits. */
export function reviewTone(version: CreativeVersion): ReviewTone {
  const status = version.creativeStatus;
  const moderation = version.moderationStatus;
  if (status === 'APPROVED_BY_MODERATION' || status === 'PUBLISHED' || moderation === 'approved')
    return 'success';
  if (status === 'REJECTED_BY_MODERATION' || moderation === 'rejected') return 'danger';
  return 'warning';
}

export const reviewText = (version: CreativeVersion) =>
  firstText(version.creativeStatus, version.moderationStatus);

/** The status key of a value; values without a text are shown raw. */
export const STATUS_TEXTS = new Set([
  'APPROVED_BY_MODERATION',
  'PUBLISHED',
  'REJECTED_BY_MODERATION',
  'PENDING_MODERATION',
  'approved',
  'rejected',
  'enabled',
  'paused',
]);

export const moderationCreative = (record: ModerationRecord) =>
  firstText(record.adId, record.creativeId);
export const moderationVersion = (record: ModerationRecord) =>
  firstText(record.version, record.creativeVersion);
export const moderationStatus = (record: ModerationRecord) =>
  firstText(record.moderationStatus, record.status);
export const moderationTime = (record: ModerationRecord) =>
  firstText(record.creationTime, record.submittedAt, record.creationDate);

const reasonText = (reason: ModerationReason): string | null =>
  typeof reason === 'string' ? firstText(reason) : firstText(reason?.message, reason?.reason);

/** The rejection reason, or the reasons joined by "；"; null when none is given. */
export function rejectionText(record: ModerationRecord): string | null {
  const single = firstText(record.rejectionReason);
  if (single) return single;
  const reasons = (record.reasons ?? []).map(reasonText).filter((r): r is string => r !== null);
  return reasons.length > 0 ? reasons.join('；') : null;
}

/** A stack of the page tokens visited, so Previous can return; the first page has none. */
export interface TokenTrail {
  current: string | null;
  previous: (string | null)[];
}

export const FIRST_PAGE: TokenTrail = { current: null, previous: [] };

/** Whether Next may move to `next`: present, new, and not one already visited. */
export function canMoveTo(trail: TokenTrail, next: string | null): next is string {
  return next !== null && next !== trail.current && !trail.previous.includes(next);
}

export function moveTo(trail: TokenTrail, next: string): TokenTrail {
  return { current: next, previous: [...trail.previous, trail.current] };
}

export function moveBack(trail: TokenTrail): TokenTrail {
  if (trail.previous.length === 0) return trail;
  return {
    current: trail.previous[trail.previous.length - 1],
    previous: trail.previous.slice(0, -1),
  };
}
