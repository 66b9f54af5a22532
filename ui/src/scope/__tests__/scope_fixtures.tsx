import { http, HttpResponse } from 'msw';
import type { ReactNode } from 'react';
import { createMemoryRouter, RouterProvider, useLocation } from 'react-router';
import { API_BASE } from '../../api';
import { AdsScopeProvider } from '../ads_scope_provider';
import type { AdAccount, AdProfile } from '../scope_types';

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
export function scopeHandlers(accounts: AdAccount[] | (() => Response) = ACCOUNTS) {
  const profileRequests: string[] = [];
  const handlers = [
    http.get(`${API_BASE}/ads/accounts`, () =>
      typeof accounts === 'function' ? accounts() : HttpResponse.json({ data: accounts }),
    ),
    http.get(`${API_BASE}/ads/profiles`, ({ request }) => {
      const accountId = new URL(request.url).searchParams.get('accountId') ?? '';
      profileRequests.push(accountId);
      return HttpResponse.json(PROFILES[accountId] ?? []);
    }),
  ];
  return { handlers, profileRequests };
}

function LocationProbe() {
  const location = useLocation();
  return <output data-testid="location">{`${location.pathname}${location.search}`}</output>;
}

/** A tab-like router at `path` with the scope provider around `children` and the current address. */
export function scopedTab(path: string, children: ReactNode) {
  const router = createMemoryRouter(
    [
      {
        path: '*',
        element: (
          <AdsScopeProvider>
            {children}
            <LocationProbe />
          </AdsScopeProvider>
        ),
      },
    ],
    { initialEntries: [path] },
  );
  return <RouterProvider router={router} />;
}

/** The query of the address the probe shows, as a plain object. */
export function shownQuery(text: string | null): Record<string, string> {
  const query = (text ?? '').split('?')[1] ?? '';
  return Object.fromEntries(new URLSearchParams(query));
}
