import { categoriesValid, type CategoryTarget } from './category_rules';

export type RemarketingEvent = 'views' | 'purchases';
export type RemarketingRelation = 'exactProduct' | 'similarProduct' | 'relatedProduct' | 'category';

export interface RemarketingAudience {
  event: RemarketingEvent;
  relation: RemarketingRelation;
  /** Days. */
  lookback: number;
  /** Present when the relation is `category`. */
  category?: CategoryTarget;
}

export interface AmazonAudienceEntry {
  event: 'audience';
  audienceId: string;
  /** Remembered for display only. */
  audienceName?: string;
}

export type AudienceEntry = RemarketingAudience | AmazonAudienceEntry;

export const REMARKETING_EVENTS: readonly RemarketingEvent[] = ['views', 'purchases'];

export const RELATIONS_BY_EVENT: Record<RemarketingEvent, readonly RemarketingRelation[]> = {
  views: ['exactProduct', 'similarProduct', 'category'],
  purchases: ['exactProduct', 'relatedProduct', 'category'],
};

export const LOOKBACKS_BY_EVENT: Record<RemarketingEvent, readonly number[]> = {
  views: [7, 14, 30, 60, 90],
  purchases: [7, 14, 30, 60, 90, 180, 365],
};

/** Audiences the creation wizard allows; a child-object dialog allows one. */
export const AUDIENCE_LIMIT = 100;

export const DEFAULT_LOOKBACK = 30;

export const isAmazonAudience = (entry: AudienceEntry): entry is AmazonAudienceEntry =>
  entry.event === 'audience';

/** The entry "Add audience" creates, and what switching to audience targeting starts with. */
export function newRemarketingAudience(): RemarketingAudience {
  return { event: 'views', relation: 'exactProduct', lookback: DEFAULT_LOOKBACK };
}

/** A changed event starts over: advertised products, 30 days, no category. */
export function withEvent(
  _entry: RemarketingAudience,
  event: RemarketingEvent,
): RemarketingAudience {
  return { event, relation: 'exactProduct', lookback: DEFAULT_LOOKBACK };
}

/** A changed relation; `category` starts an empty category, any other drops it. */
export function withRelation(
  entry: RemarketingAudience,
  relation: RemarketingRelation,
): RemarketingAudience {
  const next: RemarketingAudience = { event: entry.event, relation, lookback: entry.lookback };
  if (relation === 'category') next.category = entry.category ?? { categoryId: '' };
  return next;
}

export function remarketingValid(entry: RemarketingAudience): boolean {
  const relations = RELATIONS_BY_EVENT[entry.event];
  const lookbacks = LOOKBACKS_BY_EVENT[entry.event];
  if (!relations || !lookbacks) return false;
  if (!relations.includes(entry.relation) || !lookbacks.includes(entry.lookback)) return false;
  if (entry.relation !== 'category') return true;
  return entry.category !== undefined && categoriesValid([entry.category], 0);
}

export const isAudienceIdText = (id: string) => /^\d{1,64}$/.test(id);

/** A list of audiences is valid with 1 to `max` entries, each well formed. */
export function audiencesValid(entries: readonly AudienceEntry[], max = AUDIENCE_LIMIT): boolean {
  if (entries.length < 1 || entries.length > max) return false;
  return entries.every((entry) =>
    isAmazonAudience(entry) ? isAudienceIdText(entry.audienceId) : remarketingValid(entry),
  );
}
