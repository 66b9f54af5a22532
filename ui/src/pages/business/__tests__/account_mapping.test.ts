import type { AdAccount } from '../../../scope';
import { mapSourceAccount } from '../account_mapping';

const US = 'ATVPDKIKX0DER';
const DE = 'A1PA6795UKMFR9';
const account = (
  id: string,
  shopId: string,
  marketplaceId: string,
  extra: Partial<AdAccount> = {},
) =>
  ({
    id,
    shopId,
    marketplaceId,
    profileId: `p-${id}`,
    isActive: true,
    authStatus: 'active',
    ...extra,
  }) as AdAccount;

const ACCOUNTS = [
  account('a-us', '1', US),
  account('a-de', '1', DE),
  account('b-us', '2', US),
  account('c-inactive', '3', US, { isActive: false }),
  account('c-revoked', '3', US, { authStatus: 'expired' }),
  account('c-no-profile', '3', US, { profileId: null }),
  account('d-us', '4', US),
];

describe('mapping the source store to an ad account', () => {
  it.each([
    ['shop 1 in marketplace us', 'shopId=1&marketplace=us', 'a-us'],
    ['shop 1 by marketplace id', `shopId=1&marketplaceId=${DE}`, 'a-de'],
    ['the marketplace id before the code', `shopId=1&marketplace=us&marketplaceId=${DE}`, 'a-de'],
    ['the only account of shop 2', 'shopId=2', 'b-us'],
  ])('%s', (_, query, id) => {
    expect(mapSourceAccount(ACCOUNTS, new URLSearchParams(query))).toEqual({
      account: expect.objectContaining({ id }),
    });
  });

  it.each([
    ['no store', 'marketplace=us', 'source_has_no_store_ad_account_cannot_be_mapped'],
    [
      'an unknown store',
      'shopId=9',
      'source_store_marketplace_has_no_active_ad_authorization_you_can_access',
    ],
    [
      'inactive, revoked or profileless accounts only',
      'shopId=3',
      'source_store_marketplace_has_no_active_ad_authorization_you_can_access',
    ],
    [
      'a marketplace the store has no account in',
      'shopId=2&marketplace=DE',
      'source_store_marketplace_has_no_active_ad_authorization_you_can_access',
    ],
    [
      'two active accounts and no marketplace',
      'shopId=1',
      'source_matches_several_ad_accounts_add_the_marketplace_and_retry',
    ],
  ])('%s', (_, query, error) => {
    expect(mapSourceAccount(ACCOUNTS, new URLSearchParams(query))).toEqual({ error });
  });

  it('compares numeric ids as text', () => {
    const numeric = { ...account('x', '0', US), id: 7, shopId: '5', profileId: 42 };
    expect(mapSourceAccount([numeric], new URLSearchParams('shopId=5'))).toEqual({
      account: numeric,
    });
  });
});
