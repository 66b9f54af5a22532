import type { AdAccount } from '../../scope';

const US_MARKETPLACE_ID = 'ATVPDKIKX0DER';

/** Why the source store and marketplace name no single ad account (locale keys of `ui`). */
export type MappingError =
  | 'source_has_no_store_ad_account_cannot_be_mapped'
  | 'source_store_marketplace_has_no_active_ad_authorization_you_can_access'
  | 'source_matches_several_ad_accounts_add_the_marketplace_and_retry';

export type MappingResult = { account: AdAccount } | { error: MappingError };

function text(value: string | number | null | undefined): string {
  return value === null || value === undefined ? '' : String(value);
}

/** The marketplace id the source names: its id, else its code, where "US" stands for its id. */
export function sourceMarketplaceId(query: URLSearchParams): string | null {
  const named = query.get('marketplaceId') || query.get('marketplace') || '';
  if (named === '') return null;
  return named.toUpperCase() === 'US' ? US_MARKETPLACE_ID : named;
}

/**
 * The one ad account of the source store (and marketplace, when named) that is active, authorized
 * and has a profile; anything else is an error the page shows instead of ad data.
 */
export function mapSourceAccount(accounts: AdAccount[], query: URLSearchParams): MappingResult {
  const shopId = query.get('shopId') ?? '';
  if (shopId === '') return { error: 'source_has_no_store_ad_account_cannot_be_mapped' };
  const marketplaceId = sourceMarketplaceId(query);
  const candidates = accounts.filter(
    (account) =>
      text(account.shopId) === shopId &&
      account.isActive === true &&
      account.authStatus === 'active' &&
      text(account.profileId) !== '' &&
      (marketplaceId === null || text(account.marketplaceId) === marketplaceId),
  );
  if (candidates.length === 0) {
    return { error: 'source_store_marketplace_has_no_active_ad_authorization_you_can_access' };
  }
  if (candidates.length > 1) {
    return { error: 'source_matches_several_ad_accounts_add_the_marketplace_and_retry' };
  }
  return { account: candidates[0] };
}
