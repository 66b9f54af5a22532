import { decodeTokenPayload } from '../../auth';
import { isApiError, sessionRecord, type SessionRecord } from '../../api';

/** A creation request as sent, with the request key that makes it idempotent. */
export type CreationRequest = Record<string, unknown> & { requestKey: string };

/** An unresolved creation the service keeps for the user. */
export interface ServerAttempt {
  id: string;
  campaignName?: string | null;
  campaignType?: string | null;
  groupName?: string | null;
  createdAt?: string | null;
  request: CreationRequest;
}

export interface AttemptPage {
  items: ServerAttempt[];
  nextCursor?: string | null;
}

export interface Candidate {
  platformId: string;
  bid: number | null;
}

export interface CandidatePage {
  items: Candidate[];
  nextOffset: number | null;
}

/** The user the records of a window belong to: `sub`, else `userId`, else "unavailable". */
export function attemptUserId(accessToken: string | null | undefined): string {
  const payload = decodeTokenPayload(accessToken);
  for (const claim of [payload?.sub, payload?.userId]) {
    if (typeof claim === 'string' && claim !== '') return claim;
    if (typeof claim === 'number') return String(claim);
  }
  return 'unavailable';
}

export interface AttemptOwner {
  orgId: string | null | undefined;
  userId: string;
  adAccountId: string | null | undefined;
  profileId: string | null | undefined;
}

/** Records of one organisation, user, ad account and profile; the audience dialog's own key. */
export const ownerKey = (owner: AttemptOwner): string =>
  JSON.stringify([
    'ads-audience-attempt',
    owner.orgId ?? '',
    owner.userId,
    owner.adAccountId ?? '',
    owner.profileId ?? '',
  ]);

/** The record key of one child table of that owner. */
export const attemptKey = (owner: string, listKey: string): string =>
  JSON.stringify(['ads-child-attempt', owner, listKey]);

const isCreationRequest = (value: unknown): value is CreationRequest =>
  !!value &&
  typeof value === 'object' &&
  !Array.isArray(value) &&
  typeof (value as { requestKey?: unknown }).requestKey === 'string' &&
  (value as { requestKey: string }).requestKey !== '';

/** The local attempt record under `key`; anything unreadable counts as none. */
export const attemptRecord = (key: string): SessionRecord<CreationRequest> =>
  sessionRecord(key, isCreationRequest);

const DEFINITIVE_STATUSES = new Set([400, 401, 403, 404, 422]);

/**
 * Whether a failed creation or settlement has a known outcome, so its record can go: the service
 * said `rejected`, or the request itself was refused. An `unknown` status never is, and neither is
 * anything without an answer (network failures, time-outs, 5xx, 409).
 */
export function isDefinitive(error: unknown): boolean {
  if (!isApiError(error)) return false;
  const body = error.responseBody;
  const status =
    body && typeof body === 'object' ? (body as { status?: unknown }).status : undefined;
  if (status === 'unknown') return false;
  if (status === 'rejected') return true;
  return DEFINITIVE_STATUSES.has(error.status);
}

/** The endpoint family a table creates in, from its list key. */
export function resourceOfListKey(listKey: string): string {
  if (listKey.includes('keyword')) return 'keywords';
  if (listKey.includes('ad-groups')) return 'ad-groups';
  if (listKey.includes('product-ads')) return 'product-ads';
  return 'product-targets';
}

export const REFINED_TARGETS_KEY = 'sd-refined-targets';

/** Whether a service attempt was made from the table with this list key. */
export function attemptBelongs(listKey: string, campaignType: string, attempt: ServerAttempt) {
  if (attempt.campaignType !== campaignType) return false;
  const request = attempt.request;
  const hasCategory = request.category !== undefined && request.category !== null;
  if (hasCategory !== (listKey === REFINED_TARGETS_KEY)) return false;
  const resource = resourceOfListKey(listKey);
  if (resource !== 'keywords' && resource !== 'product-targets') return true;
  const campaignLevel = request.level === 'campaign';
  const negative = request.isNegative === true || campaignLevel;
  return (
    negative === listKey.includes('negative') &&
    campaignLevel === listKey.includes('campaign-negative')
  );
}

/** How a request is named: its name, keyword, SKU, ASIN, target value, else its category id. */
export function requestLabel(request: Record<string, unknown>): string {
  for (const field of ['name', 'keywordText', 'sku', 'asin', 'targetValue']) {
    const value = request[field];
    if (typeof value === 'string' && value !== '') return value;
  }
  const category = request.category;
  if (category && typeof category === 'object') {
    const id = (category as { categoryId?: unknown }).categoryId;
    if (typeof id === 'string' || typeof id === 'number') return String(id);
  }
  return '';
}

/** An Amazon entity id as the service takes it: 1 to 19 digits. */
export const isPlatformId = (text: string) => /^\d{1,19}$/.test(text);
