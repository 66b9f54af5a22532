import { fetchAdAccounts } from '../../scope';

/** The accounts page's own cache entry; refreshing the page invalidates it with the scope's. */
export const ACCOUNTS_KEY = ['ads-accounts'] as const;

/** GET "/ads/accounts" (one fetcher for the page and the scope). */
export const listAccounts = fetchAdAccounts;

/** Connected: active, and an authorization that is absent or "active". */
export function isConnected(account: { isActive?: boolean; authStatus?: string | null }): boolean {
  return account.isActive === true && (!account.authStatus || account.authStatus === 'active');
}
