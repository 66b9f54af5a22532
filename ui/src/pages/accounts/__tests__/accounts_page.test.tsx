import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { createMemoryRouter, RouterProvider, useLocation } from 'react-router';
import { API_BASE } from '../../../api';
import { STORAGE_KEYS } from '../../../auth';
import { AdsScopeProvider, type AdAccount } from '../../../scope';
import { server } from '../../../testing/msw_server';
import { renderWithProviders } from '../../../testing/render';
import { makeRecord } from '../../../testing/tokens';
import { AccountsPage } from '../accounts_page';

const LOADED = { timeout: 8000 };

const ACCOUNTS: AdAccount[] = [
  {
    id: 'acct-1',
    accountName: 'Northwind',
    isActive: true,
    authStatus: 'active',
    currencyCode: 'USD',
  },
  { id: 'acct 2/EU', accountName: '', isActive: true, authStatus: 'expired', currencyCode: 'EUR' },
];

function Address() {
  const location = useLocation();
  return <output data-testid="address">{location.search}</output>;
}

function showPage(start: string, language: string) {
  const router = createMemoryRouter(
    [
      {
        path: '*',
        element: (
          <AdsScopeProvider>
            <AccountsPage />
            <Address />
          </AdsScopeProvider>
        ),
      },
    ],
    { initialEntries: [start] },
  );
  renderWithProviders(<RouterProvider router={router} />, { language });
}

describe('the accounts page', { timeout: 30_000 }, () => {
  it.each([
    ['en-US', 'Authorized', 'Reauthorization required', 'Connected (no profile)'],
    ['zh-CN', '已授权', '需要重新授权', '已连接（未选站点）'],
  ])(
    'lists the ad accounts under a scope bar without a connect button (%s)',
    async (language, connected, reauth, chip) => {
      server.use(http.get(`${API_BASE}/ads/accounts`, () => HttpResponse.json(ACCOUNTS)));
      showPage('/ad-accounts', language);
      const table = await screen.findByRole('table', {}, LOADED);
      const named = await within(table).findByRole('row', { name: /Northwind/ }, LOADED);
      expect(named).toHaveTextContent(connected);
      expect(within(table).getByRole('row', { name: /acct 2\/EU/ })).toHaveTextContent(reauth);
      expect(screen.getByText(chip)).toBeInTheDocument();
      expect(
        screen.queryByRole('button', {
          name: /Manage accounts|Connect ad account|管理账户|连接广告账户/,
        }),
      ).toBeNull();
      // Without the manage right there is nothing to disconnect.
      expect(screen.queryByRole('button', { name: /Disconnect|断开连接/ })).toBeNull();
    },
  );

  it('disconnects the account at its encoded address and leaves it in the tab scope', async () => {
    sessionStorage.setItem(
      STORAGE_KEYS.tokens,
      JSON.stringify(makeRecord({ scopes: ['ads:campaign:read', 'ads:campaign:manage'] })),
    );
    let accounts = ACCOUNTS;
    const sent: Array<{ path: string; body: unknown }> = [];
    server.use(
      http.get(`${API_BASE}/ads/accounts`, () => HttpResponse.json(accounts)),
      http.get(`${API_BASE}/ads/profiles`, () => HttpResponse.json([])),
      http.post(`${API_BASE}/ads/accounts/:id/disconnect`, async ({ request }) => {
        sent.push({ path: new URL(request.url).pathname, body: await request.json() });
        if (sent.length === 1) return HttpResponse.json({ message: 'busy' }, { status: 503 });
        accounts = accounts.filter((account) => account.id !== 'acct 2/EU');
        return HttpResponse.json({ disconnected: true });
      }),
    );
    showPage(
      `/ad-accounts?adAccountId=${encodeURIComponent('acct 2/EU')}&from=2026-01-01&to=2026-01-07`,
      'en-US',
    );
    const table = await screen.findByRole('table', {}, LOADED);
    const row = await within(table).findByRole('row', { name: /acct 2\/EU/ }, LOADED);
    await userEvent.click(within(row).getByRole('button', { name: 'Disconnect' }));
    const dialog = await screen.findByRole(
      'dialog',
      { name: 'Disconnect ads for acct 2/EU?' },
      LOADED,
    );

    await userEvent.click(within(dialog).getByRole('button', { name: 'Confirm disconnect' }));
    expect(await within(dialog).findByRole('alert', {}, LOADED)).toHaveTextContent(
      'Could not disconnect. Please retry.',
    );
    await userEvent.click(within(dialog).getByRole('button', { name: 'Confirm disconnect' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull(), LOADED);

    expect(sent).toEqual([
      { path: '/api/v1/ads/accounts/acct%202%2FEU/disconnect', body: { confirmed: true } },
      { path: '/api/v1/ads/accounts/acct%202%2FEU/disconnect', body: { confirmed: true } },
    ]);
    await waitFor(
      () =>
        expect(screen.getByTestId('address')).toHaveTextContent('?from=2026-01-01&to=2026-01-07'),
      LOADED,
    );
    await waitFor(
      () => expect(within(table).queryByRole('row', { name: /acct 2\/EU/ })).toBeNull(),
      LOADED,
    );
  });
});
