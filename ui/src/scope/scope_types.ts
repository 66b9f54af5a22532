/** An ad account as the ads service lists it; ids may arrive as numbers or text. */
export interface AdAccount {
  id: string | number;
  shopId?: string | null;
  isActive?: boolean;
  authStatus?: string | null;
  profileId?: string | number | null;
  accountName?: string | null;
  platformAccountName?: string | null;
  timezone?: string | null;
  marketplaceId?: string | null;
  currencyCode?: string | null;
}

/** An advertising profile of one ad account. */
export interface AdProfile {
  id: string | number;
  countryCode?: string | null;
  marketplaceId?: string | null;
  accountInfo?: { marketplaceStringId?: string | null } | null;
  type?: string | null;
  currencyCode?: string | null;
  timezone?: string | null;
}

export const ATTRIBUTION_WINDOWS = ['1d', '7d', '14d', '30d'] as const;
export type AttributionWindow = (typeof ATTRIBUTION_WINDOWS)[number];
export const DEFAULT_ATTRIBUTION_WINDOW: AttributionWindow = '7d';

/** The query parameters of a tab route that carry the scope, in carrying order. */
export const SCOPE_QUERY_FIELDS = [
  'adAccountId',
  'profileId',
  'from',
  'to',
  'attributionWindow',
] as const;
export type ScopeQueryField = (typeof SCOPE_QUERY_FIELDS)[number];

/** A change of the scope: a non-empty text sets a field, anything else removes it. */
export type ScopePatch = Partial<Record<ScopeQueryField, string | null | undefined>>;

/** The derived scope; the member order is the order of the scope key. */
export interface AdsScope {
  platform: 'amazon';
  adAccountId: string | null;
  profileId: string | null;
  marketplaceId: string | null;
  currency: string | null;
  timezone: string | null;
  from: string;
  to: string;
  attributionWindow: AttributionWindow;
}

/** The messages of a scope that does not fit the user's accounts or the calendar. */
export const SCOPE_ERRORS = {
  invalidAccount: 'Invalid advertising account',
  invalidProfile: 'Invalid advertising profile',
  invalidDateRange: 'Invalid date range',
  outsideProvider: 'useAdsScope requires AdsScopeProvider',
} as const;
