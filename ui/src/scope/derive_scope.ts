// The scope is a pure function of the tab's query and the two lists; nothing else is kept.
import { isValidDate, presetRange, type DateRange } from '../i18n';
import {
  ATTRIBUTION_WINDOWS,
  DEFAULT_ATTRIBUTION_WINDOW,
  SCOPE_ERRORS,
  type AdAccount,
  type AdProfile,
  type AdsScope,
  type AttributionWindow,
} from './scope_types';

/** What the provider knows about the accounts and the active account's profiles. */
export interface ScopeLists {
  accounts: readonly AdAccount[];
  accountsLoaded: boolean;
  accountsError: Error | null;
  /** The loaded profiles of the active account; empty until they arrive. */
  profiles: readonly AdProfile[];
  profilesLoaded: boolean;
  profilesError: Error | null;
}

export interface DerivedScope {
  scope: AdsScope;
  activeAccount: AdAccount | null;
  activeProfile: AdProfile | null;
  /** The profiles the user may choose from. */
  offeredProfiles: AdProfile[];
  scopeError: Error | null;
  isScopeReady: boolean;
}

/** Ids and codes arrive as text or numbers; empty text counts as none. */
export function asText(value: unknown): string | null {
  if (typeof value === 'string') return value === '' ? null : value;
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return null;
}

function firstText(...values: unknown[]): string | null {
  for (const value of values) {
    const text = asText(value);
    if (text !== null) return text;
  }
  return null;
}

/** The seven complete days before today in the zone (UTC without one). */
export function defaultRange(timeZone: string | null, now: Date = new Date()): DateRange {
  // "7d" always has a range; the fallback only satisfies the type.
  return presetRange('7d', timeZone, now) ?? { from: '', to: '' };
}

function isAttributionWindow(value: string | null): value is AttributionWindow {
  return value !== null && (ATTRIBUTION_WINDOWS as readonly string[]).includes(value);
}

function toParams(query: URLSearchParams | string): URLSearchParams {
  return typeof query === 'string' ? new URLSearchParams(query) : query;
}

/** The scope of a tab: derived from its query and the lists, with the first error that applies. */
export function deriveScope(
  query: URLSearchParams | string,
  lists: ScopeLists,
  now: Date = new Date(),
): DerivedScope {
  const params = toParams(query);
  const adAccountId = asText(params.get('adAccountId'));
  const activeAccount =
    adAccountId === null
      ? null
      : (lists.accounts.find((account) => asText(account.id) === adAccountId) ?? null);
  const accountProfileId = asText(activeAccount?.profileId);
  const profileId = asText(params.get('profileId')) ?? accountProfileId;
  const loadedProfiles = activeAccount ? lists.profiles : [];
  const offeredProfiles =
    accountProfileId === null
      ? [...loadedProfiles]
      : loadedProfiles.filter((profile) => asText(profile.id) === accountProfileId);
  const activeProfile =
    profileId === null
      ? null
      : (offeredProfiles.find((profile) => asText(profile.id) === profileId) ?? null);

  const timezone = activeAccount
    ? (firstText(activeProfile?.timezone, activeAccount.timezone) ?? 'UTC')
    : null;
  const fallback = defaultRange(timezone, now);
  const queryFrom = params.get('from');
  const queryTo = params.get('to');
  const from = isValidDate(queryFrom) ? queryFrom : fallback.from;
  const to = isValidDate(queryTo) ? queryTo : fallback.to;
  const window = params.get('attributionWindow');

  const scope: AdsScope = {
    platform: 'amazon',
    adAccountId,
    profileId,
    marketplaceId: firstText(
      activeProfile?.marketplaceId,
      activeProfile?.accountInfo?.marketplaceStringId,
      activeAccount?.marketplaceId,
    ),
    currency: firstText(activeProfile?.currencyCode, activeAccount?.currencyCode),
    timezone,
    from,
    to,
    attributionWindow: isAttributionWindow(window) ? window : DEFAULT_ATTRIBUTION_WINDOW,
  };

  const badDate =
    (queryFrom !== null && !isValidDate(queryFrom)) ||
    (queryTo !== null && !isValidDate(queryTo)) ||
    from > to;
  let scopeError: Error | null = null;
  if (lists.accountsError) scopeError = lists.accountsError;
  else if (activeAccount && lists.profilesError) scopeError = lists.profilesError;
  else if (adAccountId !== null && lists.accountsLoaded && !activeAccount)
    scopeError = new Error(SCOPE_ERRORS.invalidAccount);
  else if (activeAccount && profileId !== null && lists.profilesLoaded && !activeProfile)
    scopeError = new Error(SCOPE_ERRORS.invalidProfile);
  else if (badDate) scopeError = new Error(SCOPE_ERRORS.invalidDateRange);

  return {
    scope,
    activeAccount,
    activeProfile,
    offeredProfiles,
    scopeError,
    isScopeReady:
      activeAccount !== null &&
      scopeError === null &&
      (profileId === null || activeProfile !== null),
  };
}

/** The scope key: the scope as JSON, members in their fixed order. */
export function scopeKeyOf(scope: AdsScope): string {
  const ordered: AdsScope = {
    platform: scope.platform,
    adAccountId: scope.adAccountId,
    profileId: scope.profileId,
    marketplaceId: scope.marketplaceId,
    currency: scope.currency,
    timezone: scope.timezone,
    from: scope.from,
    to: scope.to,
    attributionWindow: scope.attributionWindow,
  };
  return JSON.stringify(ordered);
}

/**
 * The user's own choice of scope, as the tab's query holds it: account, profile, dates and
 * attribution window. Unlike the scope key it does not move when the lists arrive (time zone,
 * currency, marketplace, the account's own profile) or when the default dates roll over at
 * midnight, so a page rebuilt on scope change is rebuilt only when the user changed the scope.
 */
export function choiceKeyOf(query: URLSearchParams | string): string {
  const params = toParams(query);
  const window = params.get('attributionWindow');
  return JSON.stringify([
    asText(params.get('adAccountId')),
    asText(params.get('profileId')),
    asText(params.get('from')),
    asText(params.get('to')),
    isAttributionWindow(window) ? window : DEFAULT_ATTRIBUTION_WINDOW,
  ]);
}

/** "ads", the scope key, then the page's own parts: every cached result belongs to one scope. */
export function scopedQueryKeyOf(
  scopeKey: string,
  parts: string | readonly unknown[],
  extra: readonly unknown[] = [],
): unknown[] {
  return ['ads', scopeKey, ...(typeof parts === 'string' ? [parts] : parts), ...extra];
}
