import {
  choiceKeyOf,
  deriveScope,
  scopedQueryKeyOf,
  scopeKeyOf,
  type ScopeLists,
} from '../derive_scope';
import type { AdAccount, AdProfile } from '../scope_types';

// 01:00 UTC on 1 March: still 28 February in Los Angeles, already 1 March in UTC and Tokyo.
const NOW = new Date('2026-03-01T01:00:00Z');

const LA_ACCOUNT: AdAccount = {
  id: 'acct-1',
  accountName: 'Northwind',
  timezone: 'America/Los_Angeles',
  marketplaceId: 'ATVPDKIKX0DER',
  currencyCode: 'USD',
};
const NAMED_PROFILE_ACCOUNT: AdAccount = {
  id: 7,
  profileId: 22,
  timezone: 'Europe/London',
  currencyCode: 'GBP',
};
const LONDON_ACCOUNT: AdAccount = { id: 'acct-2', timezone: 'Europe/London' };
const PROFILES: AdProfile[] = [
  { id: 21, countryCode: 'US', marketplaceId: 'ATVPDKIKX0DER', timezone: 'America/Los_Angeles' },
  {
    id: '22',
    countryCode: 'UK',
    accountInfo: { marketplaceStringId: 'MKT-22' },
    currencyCode: 'EUR',
  },
];

function lists(overrides: Partial<ScopeLists> = {}): ScopeLists {
  return {
    accounts: [LA_ACCOUNT, NAMED_PROFILE_ACCOUNT, LONDON_ACCOUNT],
    accountsLoaded: true,
    accountsError: null,
    profiles: [],
    profilesLoaded: false,
    profilesError: null,
    ...overrides,
  };
}

describe('deriving the scope', () => {
  it.each([
    ['no account: UTC calendar', '', '2026-02-22', '2026-02-28', null],
    [
      'Los Angeles account: its calendar',
      'adAccountId=acct-1',
      '2026-02-21',
      '2026-02-27',
      'America/Los_Angeles',
    ],
    [
      'profile zone wins over the account',
      'adAccountId=acct-2&profileId=21',
      '2026-02-21',
      '2026-02-27',
      'America/Los_Angeles',
    ],
  ])(
    'defaults the dates to the seven complete days before today (%s)',
    (_, query, from, to, zone) => {
      const { scope } = deriveScope(
        query,
        lists({ profiles: PROFILES, profilesLoaded: true }),
        NOW,
      );
      expect({ from: scope.from, to: scope.to, timezone: scope.timezone }).toEqual({
        from,
        to,
        timezone: zone,
      });
    },
  );

  it('gives UTC as the zone of an account that names none', () => {
    const { scope } = deriveScope('adAccountId=9', lists({ accounts: [{ id: 9 }] }), NOW);
    expect(scope.timezone).toBe('UTC');
  });

  it.each([
    ['February 30', 'from=2026-02-30&to=2026-03-01', 'Invalid date range'],
    ['from after to', 'from=2026-02-10&to=2026-02-01', 'Invalid date range'],
    ['a date that is not y-m-d', 'from=2026-2-1&to=2026-02-03', 'Invalid date range'],
    ['a valid range', 'from=2026-01-01&to=2026-01-07', null],
  ])('checks the dates of the query: %s', (_, query, message) => {
    const { scopeError, scope } = deriveScope(query, lists(), NOW);
    expect(scopeError?.message ?? null).toBe(message);
    if (message === null) expect([scope.from, scope.to]).toEqual(['2026-01-01', '2026-01-07']);
  });

  it.each([
    ['3d', '7d'],
    ['', '7d'],
    ['14d', '14d'],
    ['30d', '30d'],
  ])('reads attributionWindow %j as %j', (window, expected) => {
    const { scope } = deriveScope(`attributionWindow=${window}`, lists(), NOW);
    expect(scope.attributionWindow).toBe(expected);
  });

  it('offers only the profile an account names, and defaults the scope to it', () => {
    const derived = deriveScope(
      'adAccountId=7',
      lists({ profiles: PROFILES, profilesLoaded: true }),
      NOW,
    );
    expect(derived.offeredProfiles.map((p) => p.id)).toEqual(['22']);
    expect(derived.scope.profileId).toBe('22');
    expect(derived.activeProfile?.id).toBe('22');
    expect(derived.scope.marketplaceId).toBe('MKT-22');
    expect(derived.scope.currency).toBe('EUR');
    expect(derived.isScopeReady).toBe(true);
  });

  it('offers every loaded profile when the account names none', () => {
    const derived = deriveScope(
      'adAccountId=acct-1',
      lists({ profiles: PROFILES, profilesLoaded: true }),
      NOW,
    );
    expect(derived.offeredProfiles).toHaveLength(2);
    expect(derived.scope.profileId).toBeNull();
    expect(derived.scope.marketplaceId).toBe('ATVPDKIKX0DER');
    expect(derived.isScopeReady).toBe(true);
  });

  const apiFailure = new Error('API 503 /ads/accounts: down');
  const profilesFailure = new Error('API 500 /ads/profiles: broken');
  it.each([
    [
      'accounts request failed',
      'adAccountId=acct-1&from=x',
      { accountsError: apiFailure },
      apiFailure.message,
    ],
    [
      'profiles request failed',
      'adAccountId=7&from=x',
      { profilesError: profilesFailure },
      profilesFailure.message,
    ],
    ['unknown account', 'adAccountId=nope&from=x', {}, 'Invalid advertising account'],
    [
      'profile not offered',
      'adAccountId=7&profileId=21',
      { profiles: PROFILES, profilesLoaded: true },
      'Invalid advertising profile',
    ],
    [
      'unknown account while the list loads',
      'adAccountId=nope',
      { accounts: [], accountsLoaded: false },
      null,
    ],
    ['chosen profile while profiles load', 'adAccountId=7', {}, null],
  ])('reports the first scope error that applies: %s', (_, query, overrides, message) => {
    const derived = deriveScope(query, lists(overrides), NOW);
    expect(derived.scopeError?.message ?? null).toBe(message);
    expect(derived.isScopeReady).toBe(false);
  });

  it('keys the scope by its JSON in the fixed member order and prefixes page keys with it', () => {
    const { scope } = deriveScope(
      'adAccountId=acct-1&from=2026-01-01&to=2026-01-07&attributionWindow=14d',
      lists(),
      NOW,
    );
    const key = scopeKeyOf(scope);
    expect(key).toBe(
      '{"platform":"amazon","adAccountId":"acct-1","profileId":null,"marketplaceId":"ATVPDKIKX0DER",' +
        '"currency":"USD","timezone":"America/Los_Angeles","from":"2026-01-01","to":"2026-01-07","attributionWindow":"14d"}',
    );
    expect(scopedQueryKeyOf(key, ['campaigns', 'sp'], [{ page: 2 }])).toEqual([
      'ads',
      key,
      'campaigns',
      'sp',
      { page: 2 },
    ]);
    expect(scopedQueryKeyOf(key, 'summary')).toEqual(['ads', key, 'summary']);
  });
});

describe('the choice key that rebuilds pages', () => {
  it.each([
    ['the same query', 'adAccountId=1&from=2026-01-01', 'adAccountId=1&from=2026-01-01', true],
    [
      'another order of the same parameters',
      'to=2026-01-07&adAccountId=1',
      'adAccountId=1&to=2026-01-07',
      true,
    ],
    ['parameters outside the scope', 'adAccountId=1&view=keywords', 'adAccountId=1&page=3', true],
    [
      'an absent window and the default one',
      'adAccountId=1',
      'adAccountId=1&attributionWindow=7d',
      true,
    ],
    [
      'an invalid window reads as the default',
      'adAccountId=1&attributionWindow=3d',
      'adAccountId=1',
      true,
    ],
    ['another account', 'adAccountId=1', 'adAccountId=2', false],
    ['a chosen profile', 'adAccountId=1', 'adAccountId=1&profileId=5', false],
    ['chosen dates', 'adAccountId=1', 'adAccountId=1&from=2026-01-01', false],
    ['another window', 'adAccountId=1', 'adAccountId=1&attributionWindow=30d', false],
  ])('%s: same choice is %s', (_case, a, b, same) => {
    expect(choiceKeyOf(a) === choiceKeyOf(b)).toBe(same);
  });
});
