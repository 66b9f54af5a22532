import { apiRequest, path } from '../../api';
import { fetchAdAccounts, SCOPE_ACCOUNTS_KEY } from '../../scope';

/** The accounts page's own cache entry; refreshing the page invalidates it with the scope's. */
export const ACCOUNTS_KEY = ['ads-accounts'] as const;

/** What a change of the accounts makes stale: this page's list and every tab's scope list. */
export const ACCOUNT_LIST_KEYS = [ACCOUNTS_KEY, SCOPE_ACCOUNTS_KEY] as const;

/** GET "/ads/accounts" (one fetcher for the page and the scope). */
export const listAccounts = fetchAdAccounts;

/** POST "/ads/accounts/<id>/disconnect", confirmed by the user. */
export async function disconnectAccount(id: string | number): Promise<void> {
  await apiRequest(path`/ads/accounts/${id}/disconnect`, {
    method: 'POST',
    body: JSON.stringify({ confirmed: true }),
  });
}

/** Connected: active, and an authorization that is absent or "active". */
export function isConnected(account: { isActive?: boolean; authStatus?: string | null }): boolean {
  return account.isActive === true && (!account.authStatus || account.authStatus === 'active');
}
