import { apiRequest, errorText, path, readList, withQuery } from '../../api';
import { fetchAdAccounts, SCOPE_ACCOUNTS_KEY, type AdProfile } from '../../scope';

/** The accounts page's own cache entry; refreshing the page invalidates it with the scope's. */
export const ACCOUNTS_KEY = ['ads-accounts'] as const;
export const SHOPS_KEY = ['ads-authorization-shops'] as const;
export const AUTH_STATUS_KEY = ['ads-authorization-status'] as const;
export const PROFILES_KEY = 'ads-profiles';
export const STORES_KEY = 'ads-stores';
export const REPORT_STATUS_KEY = 'ads-account-report-status';

/** What a change of the accounts makes stale: this page's list and every tab's scope list. */
export const ACCOUNT_LIST_KEYS = [ACCOUNTS_KEY, SCOPE_ACCOUNTS_KEY] as const;

/** Everything the page's refresh (and a finished authorization or disconnect) makes stale. */
export const REFRESH_KEYS = [
  ['ads-overview'],
  ACCOUNTS_KEY,
  SCOPE_ACCOUNTS_KEY,
  SHOPS_KEY,
  AUTH_STATUS_KEY,
  [PROFILES_KEY],
  [REPORT_STATUS_KEY],
] as const;

/** A seller shop that can be connected to Amazon Ads. */
export interface Shop {
  id: string;
  shopName: string;
  sellerId?: string | null;
  marketplace?: string | null;
  region?: string | null;
  browserProfileId?: string | null;
}

export interface AuthorizationConfig {
  configured: boolean;
  message?: string;
}

/** An authorization request as the service reports it. */
export interface AuthorizationRequest {
  requestId?: string;
  expiresAt?: number;
  status?: string;
  message?: string;
  accountId?: string | number;
}

export interface Store {
  storeName?: string | null;
  entityId?: string | null;
  brandEntityId?: string | null;
  storePageId?: string | null;
  storePageUrl?: string | null;
  storePageName?: string | null;
}

export interface ReportTask {
  status?: string;
  updatedAt?: number | string | null;
  queueUnavailable?: boolean;
}

/** GET "/ads/accounts" (one fetcher for the page and the scope). */
export const listAccounts = fetchAdAccounts;

export async function listShops(): Promise<Shop[]> {
  return readList<Shop>(await apiRequest('/ads/auth/amazon/shops'));
}

export async function authorizationConfig(): Promise<AuthorizationConfig> {
  const answer = (await apiRequest('/ads/auth/amazon/status')) as Partial<AuthorizationConfig>;
  return { configured: answer?.configured === true, message: answer?.message ?? '' };
}

export async function startAuthorization(shopId: string): Promise<AuthorizationRequest> {
  return (await apiRequest(withQuery('/ads/auth/amazon', { shopId }))) as AuthorizationRequest;
}

export async function authorizationProgress(
  shopId: string,
  requestId: string,
): Promise<AuthorizationRequest> {
  return (await apiRequest(
    path`/ads/auth/amazon/shops/${shopId}/requests/${requestId}/status`,
  )) as AuthorizationRequest;
}

export async function consentLink(shopId: string, requestId: string): Promise<string> {
  const answer = (await apiRequest(
    path`/ads/auth/amazon/shops/${shopId}/requests/${requestId}`,
  )) as {
    url?: unknown;
  };
  if (typeof answer?.url !== 'string' || answer.url === '')
    throw new Error('The service answered without a consent link');
  return answer.url;
}

/** POST "/ads/accounts/<id>/disconnect", confirmed by the user. */
export async function disconnectAccount(id: string | number): Promise<void> {
  await apiRequest(path`/ads/accounts/${id}/disconnect`, {
    method: 'POST',
    body: JSON.stringify({ confirmed: true }),
  });
}

export async function listProfiles(accountId: string | number): Promise<AdProfile[]> {
  return readList<AdProfile>(
    await apiRequest(withQuery('/ads/profiles', { accountId: String(accountId) })),
  );
}

/** Asks the service to fetch the account's profiles from Amazon; answers how many it holds. */
export async function syncProfiles(accountId: string | number): Promise<number> {
  const answer = (await apiRequest('/ads/profiles/sync', {
    method: 'POST',
    body: JSON.stringify({ accountId: String(accountId) }),
  })) as { synced?: unknown };
  return typeof answer?.synced === 'number' ? answer.synced : 0;
}

export async function listStores(profileId: string): Promise<Store[]> {
  return readList<Store>(await apiRequest(withQuery('/ads/stores', { profileId })));
}

export async function listReportTasks(accountId: string | number): Promise<ReportTask[]> {
  return readList<ReportTask>(
    await apiRequest(withQuery('/ads/reports/tasks', { accountId: String(accountId) })),
  );
}

/** The link that makes the Seller app open the shop's own browser on the consent page. */
export function sellerLink(shopId: string, requestId: string): string {
  return (
    'tavrin-seller://shops/' +
    encodeURIComponent(shopId) +
    '/authorize?request=' +
    encodeURIComponent(requestId) +
    '&provider=amazon-ads'
  );
}

/** A failure's own words: the service's message, else the error's. */
export const failureText = errorText;
