import { queryOptions } from '@tanstack/react-query';
import { apiRequest, readList, withQuery } from '../api';
import type { AdAccount, AdProfile } from './scope_types';

export const SCOPE_ACCOUNTS_KEY = ['ads-scope-accounts'] as const;

export const scopeProfilesKey = (accountId: string) => ['ads-scope-profiles', accountId] as const;

/** GET "/ads/accounts": the ad accounts the user can see. */
export async function fetchAdAccounts(): Promise<AdAccount[]> {
  return readList<AdAccount>(await apiRequest('/ads/accounts'));
}

/** GET "/ads/profiles" of one account. */
export async function fetchAdProfiles(accountId: string): Promise<AdProfile[]> {
  return readList<AdProfile>(await apiRequest(withQuery('/ads/profiles', { accountId })));
}

export const scopeAccountsQuery = () =>
  queryOptions({ queryKey: SCOPE_ACCOUNTS_KEY, queryFn: fetchAdAccounts });

export const scopeProfilesQuery = (accountId: string) =>
  queryOptions({
    queryKey: scopeProfilesKey(accountId),
    queryFn: () => fetchAdProfiles(accountId),
  });
