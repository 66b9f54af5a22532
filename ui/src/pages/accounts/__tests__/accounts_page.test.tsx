import { screen, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { API_BASE } from '../../../api';
import { AdsScopeProvider } from '../../../scope';
import { server } from '../../../testing/msw_server';
import { renderWithProviders } from '../../../testing/render';
import { AccountsPage } from '../accounts_page';

const LOADED = { timeout: 8000 };

it(
  'lists the ad accounts under a scope bar without a connect button',
  { timeout: 30_000 },
  async () => {
    server.use(
      http.get(`${API_BASE}/ads/accounts`, () =>
        HttpResponse.json([
          {
            id: 'acct-1',
            accountName: 'Northwind',
            isActive: true,
            authStatus: 'active',
            currencyCode: 'USD',
          },
          {
            id: 'acct-2',
            accountName: '',
            isActive: true,
            authStatus: 'expired',
            currencyCode: 'CAD',
          },
        ]),
      ),
    );
    const router = createMemoryRouter(
      [
        {
          path: '*',
          element: (
            <AdsScopeProvider>
              <AccountsPage />
            </AdsScopeProvider>
          ),
        },
      ],
      { initialEntries: ['/ad-accounts'] },
    );
    renderWithProviders(<RouterProvider router={router} />, { language: 'en-US' });
    const table = await screen.findByRole('table', {}, LOADED);
    const named = await within(table).findByRole('row', { name: /Northwind/ }, LOADED);
    expect(named).toHaveTextContent('Authorized');
    expect(within(table).getByRole('row', { name: /acct-2/ })).toHaveTextContent(
      'Reauthorization required',
    );
    expect(screen.getByText('Connected (no profile)')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /Manage accounts|Connect ad account/ })).toBeNull();
  },
);
