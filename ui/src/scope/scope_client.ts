import { queryOptions } from '@tanstack/react-query';
import { apiRequest } from '../api';
import type { AdAccount, AdProfile } from './scope_types';

export const SCOPE_ACCOUNTS_KEY = ['ads-scope-accounts'] as const;

export const scopeProfilesKey = (accountId: string) => ['ads-scope-profiles', accountId] as const;

// The service answers a bare list or an object holding it in `data`; anything else is no rows.
function listOf<T>(answer: unknown): T[] {
  if (Array.isArray(answer)) return answer as T[];
  if (answer && typeof answer === 'object' && Array.isArray((answer as { data?: unknown }).data))
    return (answer as { data: T[] }).data;
  return [];
}

/** GET "/ads/accounts": the ad accounts the user can see. */
export async function fetchAdAccounts(): Promise<AdAccount[]> {
  return listOf<AdAccount>(await apiRequest('/ads/accounts'));
}

/** GET "/ads/profiles" of one account. */
export async function fetchAdProfiles(accountId: string): Promise<AdProfile[]> {
  const query = new URLSearchParams({ accountId });
  return listOf<AdProfile>(await apiRequest(`/ads/profiles?${query.toString()}`));
}

export const scopeAccountsQuery = () =>
  queryOptions({ queryKey: SCOPE_ACCOUNTS_KEY, queryFn: fetchAdAccounts });

export const scopeProfilesQuery = (accountId: string) =>
  queryOptions({
    queryKey: scopeProfilesKey(accountId),
    queryFn: () => fetchAdProfiles(accountId),
  });
