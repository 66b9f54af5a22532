import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../api';
import type { AdAccount, AdProfile } from '../../scope';

export const ACCOUNTS: AdAccount[] = [
  {
    id: 'acct-1',
    accountName: 'Northwind Home Ads',
    profileId: '461',
    timezone: 'America/Los_Angeles',
    marketplaceId: 'ATVPDKIKX0DER',
    currencyCode: 'USD',
  },
  { id: 'acct-2', accountName: '', timezone: 'Europe/London', currencyCode: 'GBP' },
];

export const PROFILES: Record<string, AdProfile[]> = {
  'acct-1': [
    {
      id: '461',
      countryCode: 'US',
      marketplaceId: 'ATVPDKIKX0DER',
      type: 'seller',
      currencyCode: 'USD',
    },
    { id: '462', countryCode: 'CA', marketplaceId: 'A2EUQ1WTGCTBG2', type: 'seller' },
  ],
  'acct-2': [
    { id: '901', countryCode: 'UK', marketplaceId: 'A1F83G8C2ARO7P', type: 'seller' },
    { id: '902', countryCode: 'DE', type: 'vendor' },
  ],
};

/** The two scope lists as the ads service answers them; records which profiles were asked for. */
export function scopeHandlers(
  accounts: AdAccount[] | (() => Response) = ACCOUNTS,
  profiles: Record<string, AdProfile[]> = PROFILES,
) {
  const profileRequests: string[] = [];
  const handlers = [
    http.get(`${API_BASE}/ads/accounts`, () =>
      typeof accounts === 'function' ? accounts() : HttpResponse.json({ data: accounts }),
    ),
    http.get(`${API_BASE}/ads/profiles`, ({ request }) => {
      const accountId = new URL(request.url).searchParams.get('accountId') ?? '';
      profileRequests.push(accountId);
      return HttpResponse.json(profiles[accountId] ?? []);
    }),
  ];
  return { handlers, profileRequests };
}

/** Ad accounts in three marketplaces, currencies and time zones, as the demo organisation has. */
export const DEMO_ACCOUNTS: AdAccount[] = [
  {
    id: 'us-1',
    accountName: 'Northwind US',
    profileId: '1001',
    isActive: true,
    authStatus: 'active',
    marketplaceId: 'ATVPDKIKX0DER',
    currencyCode: 'USD',
    timezone: 'America/Los_Angeles',
  },
  {
    id: 'de-1',
    accountName: 'Northwind DE',
    profileId: '2001',
    isActive: true,
    authStatus: 'active',
    marketplaceId: 'A1PA6795UKMFR9',
    currencyCode: 'EUR',
    timezone: 'Europe/Berlin',
  },
  {
    id: 'jp-1',
    accountName: 'Northwind JP',
    profileId: '3001',
    isActive: true,
    authStatus: 'active',
    marketplaceId: 'A1VC38T7YXB528',
    currencyCode: 'JPY',
    timezone: 'Asia/Tokyo',
  },
];

/** The profiles of the demo accounts: each account's own profile, in its currency and zone. */
export const DEMO_PROFILES: Record<string, AdProfile[]> = Object.fromEntries(
  DEMO_ACCOUNTS.map((account) => [
    String(account.id),
    [
      {
        id: String(account.profileId),
        countryCode: String(account.id).slice(0, 2).toUpperCase(),
        marketplaceId: account.marketplaceId,
        type: 'seller',
        currencyCode: account.currencyCode,
        timezone: account.timezone,
      },
    ],
  ]),
);

/** The demo organisation's accounts and profiles. */
export const demoAccountHandlers = () => scopeHandlers(DEMO_ACCOUNTS, DEMO_PROFILES).handlers;
