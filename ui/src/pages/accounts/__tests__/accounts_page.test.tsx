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
import type { Shop } from '../accounts_client';
import { AccountsPage } from '../accounts_page';

const LOADED = { timeout: 8000 };
const REQUEST = 'R'.repeat(40) + '_-9';
const MANAGER = ['ads:campaign:read', 'ads:campaign:manage', 'ads:report:read'];

const SHOPS: Shop[] = [
  {
    id: 'shop-a',
    shopName: 'Alder Home',
    sellerId: 'A1',
    marketplace: 'ATVPDKIKX0DER',
    browserProfileId: 'bp-1',
  },
  {
    id: 'shop-b',
    shopName: 'Birch Goods',
    sellerId: 'B2',
    marketplace: 'A1F83G8C2ARO7P',
    region: 'uk',
  },
  {
    id: 'shop-c',
    shopName: 'Cedar Lane',
    sellerId: '',
    marketplace: 'A1PA6795UKMFR9',
    region: 'de',
  },
  { id: 'shop/d', shopName: 'Dogwood', sellerId: 'D4', marketplace: 'ATVPDKIKX0DER' },
];

const ACCOUNTS: AdAccount[] = [
  {
    id: 'acct-a',
    shopId: 'shop-a',
    accountName: 'Alder Ads',
    isActive: true,
    authStatus: 'active',
    profileId: '111',
  },
  {
    id: 'acct 2/EU',
    shopId: 'shop-b',
    accountName: 'Birch Ads',
    isActive: true,
    authStatus: 'expired',
  },
];

function signIn(scopes: string[]) {
  sessionStorage.setItem(STORAGE_KEYS.tokens, JSON.stringify(makeRecord({ scopes })));
}

interface ServiceOptions {
  accounts?: () => AdAccount[];
  progress?: (requestId: string) => Response;
}

/** The ads service as the page sees it; records the paths it was asked. */
function service({ accounts = () => ACCOUNTS, progress }: ServiceOptions = {}) {
  const asked: string[] = [];
  server.use(
    http.get(`${API_BASE}/ads/accounts`, () => HttpResponse.json(accounts())),
    http.get(`${API_BASE}/ads/profiles`, () => HttpResponse.json([])),
    http.get(`${API_BASE}/ads/auth/amazon/shops`, () => HttpResponse.json(SHOPS)),
    http.get(`${API_BASE}/ads/auth/amazon/status`, () =>
      HttpResponse.json({ configured: true, message: '' }),
    ),
    http.get(`${API_BASE}/ads/reports/tasks`, () =>
      HttpResponse.json([{ status: 'completed', updatedAt: 1_767_225_600_000 }]),
    ),
    http.get(`${API_BASE}/ads/auth/amazon`, ({ request }) => {
      asked.push(new URL(request.url).pathname + new URL(request.url).search);
      return HttpResponse.json({ requestId: REQUEST, expiresAt: Date.now() + 600_000 });
    }),
    http.get(
      `${API_BASE}/ads/auth/amazon/shops/:shop/requests/:request/status`,
      ({ request, params }) => {
        asked.push(new URL(request.url).pathname);
        return progress
          ? progress(String(params.request))
          : HttpResponse.json({ requestId: params.request, status: 'awaiting_seller' });
      },
    ),
  );
  return asked;
}

function Address() {
  return <div data-testid="address">{useLocation().search}</div>;
}

function showPage(start = '/ad-accounts', language = 'en-US') {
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

async function rowOf(name: RegExp) {
  const table = await screen.findByRole('table', { name: 'Shop advertising connections' }, LOADED);
  return within(table).findByRole('row', { name }, LOADED);
}

describe('the accounts page', { timeout: 30_000 }, () => {
  it.each([
    ['en-US', 'You do not have permission to manage advertising authorization.'],
    ['zh-CN', '你没有管理广告授权的权限。'],
  ])('offers only account details to users who cannot manage (%s)', async (language, text) => {
    signIn(['ads:campaign:read']);
    service();
    showPage('/ad-accounts', language);
    expect(await screen.findByText(text, {}, LOADED)).toBeInTheDocument();
    expect(await screen.findByRole('button', { name: 'Alder Ads' }, LOADED)).toBeInTheDocument();
    expect(screen.queryByRole('table')).toBeNull();
  });

  it('joins shops with accounts and offers what each row allows', async () => {
    signIn(MANAGER);
    service();
    showPage();
    const alder = await rowOf(/Alder Home/);
    expect(alder).toHaveTextContent('Authorized');
    expect(within(alder).getByRole('button', { name: 'Reauthorize' })).toBeEnabled();
    await waitFor(() => expect(alder).toHaveTextContent('Report imported'), LOADED);

    const birch = await rowOf(/Birch Goods/);
    expect(birch).toHaveTextContent('Reauthorization required');
    expect(within(birch).getByRole('button', { name: 'Reauthorize' })).toBeEnabled();
    expect(within(birch).getByRole('button', { name: 'Disconnect' })).toBeEnabled();

    const cedar = await rowOf(/Cedar Lane/);
    expect(cedar).toHaveTextContent('Needs authorization');
    expect(cedar).toHaveTextContent('Confirm the Seller ID in Seller first');
    expect(within(cedar).getByRole('button', { name: 'Authorize shop' })).toBeDisabled();
    expect(within(cedar).queryByRole('button', { name: 'Disconnect' })).toBeNull();
    expect(screen.getByTestId('shop-summary')).toHaveTextContent(
      'Shops 4 · Authorized 1 · Needs authorization 3',
    );

    await userEvent.click(screen.getByRole('tab', { name: 'Authorized' }));
    expect(screen.getByText('1 shops')).toBeInTheDocument();
    await userEvent.type(screen.getByRole('textbox', { name: 'Search shops' }), 'zzz');
    expect(await screen.findByText(/No matching shops/, {}, LOADED)).toBeInTheDocument();
  });

  it('blocks every start while a task runs and lets its row reopen the progress', async () => {
    signIn(MANAGER);
    const asked = service();
    showPage();
    const dogwood = await rowOf(/Dogwood/);
    await waitFor(
      () => expect(within(dogwood).getByRole('button', { name: 'Authorize shop' })).toBeEnabled(),
      LOADED,
    );
    await userEvent.click(
      within(dogwood).getByRole('button', { name: 'Authorize in another browser' }),
    );

    const dialog = await screen.findByRole(
      'dialog',
      { name: 'Dogwood · Connection progress' },
      LOADED,
    );
    expect(
      within(dialog).getByRole('heading', { name: 'Authorize in your usual environment' }),
    ).toBeInTheDocument();
    expect(within(dialog).getByText(/Request expires in (10:00|9:5\d)/)).toBeInTheDocument();
    expect(within(dialog).getByRole('button', { name: 'Open here' })).toBeInTheDocument();
    expect(within(dialog).queryByRole('button', { name: 'Reopen shop browser' })).toBeNull();
    expect(asked[0]).toBe('/api/v1/ads/auth/amazon?shopId=shop%2Fd');
    expect(JSON.parse(sessionStorage.getItem('ads.authorization.org-1') ?? '{}')).toMatchObject({
      shopId: 'shop/d',
      requestId: REQUEST,
      mode: 'manual',
    });
    await userEvent.click(within(dialog).getByRole('button', { name: 'Wait in background' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull(), LOADED);

    const row = await rowOf(/Dogwood/);
    expect(
      within(row)
        .getAllByRole('button')
        .map((b) => b.textContent),
    ).toEqual(['View authorization progress']);
    for (const name of [/Alder Home/, /Birch Goods/]) {
      const other = await rowOf(name);
      expect(within(other).getByRole('button', { name: 'Reauthorize' })).toBeDisabled();
      expect(
        within(other).getByRole('button', { name: 'Authorize in another browser' }),
      ).toBeDisabled();
    }
    expect(screen.getByRole('status')).toHaveTextContent('Dogwood · Waiting for consent page');
  });

  it('ignores a stored task whose request id has 42 characters', async () => {
    signIn(MANAGER);
    sessionStorage.setItem(
      'ads.authorization.org-1',
      JSON.stringify({
        shopId: 'shop-a',
        requestId: 'x'.repeat(42),
        expiresAt: Date.now() + 9e5,
        mode: 'seller',
      }),
    );
    const asked = service({
      progress: () => HttpResponse.json({ message: 'no authorization request' }, { status: 404 }),
    });
    showPage();
    const alder = await rowOf(/Alder Home/);
    await waitFor(
      () => expect(within(alder).getByRole('button', { name: 'Reauthorize' })).toBeEnabled(),
      LOADED,
    );
    expect(asked).toEqual([]);
    expect(screen.queryByRole('status')).toBeNull();
  });

  it('ends a restored task that the service answers 404 for', async () => {
    signIn(MANAGER);
    sessionStorage.setItem(
      'ads.authorization.org-1',
      JSON.stringify({
        shopId: 'shop-a',
        requestId: REQUEST,
        expiresAt: Date.now() + 9e5,
        mode: 'seller',
      }),
    );
    service({
      progress: () => HttpResponse.json({ message: 'no authorization request' }, { status: 404 }),
    });
    showPage();
    expect(await screen.findByRole('status', {}, LOADED)).toHaveTextContent(
      'Alder Home · Authorization incomplete',
    );
    expect(sessionStorage.getItem('ads.authorization.org-1')).toBeNull();
    await userEvent.click(screen.getByRole('button', { name: 'View authorization progress' }));
    const dialog = await screen.findByRole('dialog', {}, LOADED);
    expect(dialog).toHaveTextContent('no authorization request');
    expect(within(dialog).getByRole('button', { name: 'Restart authorization' })).toBeEnabled();
    expect(within(dialog).getByRole('button', { name: 'Back to shops' })).toBeInTheDocument();
  });

  it('moves the tab to the account a completed authorization connected, without a profile', async () => {
    signIn(MANAGER);
    sessionStorage.setItem(
      'ads.authorization.org-1',
      JSON.stringify({
        shopId: 'shop/d',
        requestId: REQUEST,
        expiresAt: Date.now() + 9e5,
        mode: 'manual',
      }),
    );
    let connected = false;
    const withNew = () =>
      connected
        ? [
            ...ACCOUNTS,
            {
              id: 'acct-new',
              shopId: 'shop/d',
              accountName: 'Dogwood Ads',
              isActive: true,
              authStatus: 'active',
            },
          ]
        : ACCOUNTS;
    service({
      accounts: withNew,
      progress: (requestId) => {
        connected = true;
        return HttpResponse.json({ requestId, status: 'completed', accountId: 'acct-new' });
      },
    });
    showPage('/ad-accounts?adAccountId=acct-a&profileId=111');
    await waitFor(
      () => expect(screen.getByTestId('address')).toHaveTextContent('?adAccountId=acct-new'),
      LOADED,
    );
    expect(screen.getByTestId('address')).not.toHaveTextContent('profileId');
    expect(await screen.findByRole('status', {}, LOADED)).toHaveTextContent(
      'Dogwood · Advertising account connected',
    );
    expect(sessionStorage.getItem('ads.authorization.org-1')).toBeNull();
  });

  it('disconnects the account at its encoded address and leaves it in the tab scope', async () => {
    signIn(MANAGER);
    let accounts = ACCOUNTS;
    const sent: Array<{ path: string; body: unknown }> = [];
    service({ accounts: () => accounts });
    server.use(
      http.post(`${API_BASE}/ads/accounts/:id/disconnect`, async ({ request }) => {
        sent.push({ path: new URL(request.url).pathname, body: await request.json() });
        if (sent.length === 1) return HttpResponse.json({ message: 'busy' }, { status: 503 });
        accounts = accounts.map((a) => (a.id === 'acct 2/EU' ? { ...a, isActive: false } : a));
        return HttpResponse.json({ disconnected: true });
      }),
    );
    showPage(
      `/ad-accounts?adAccountId=${encodeURIComponent('acct 2/EU')}&from=2026-01-01&to=2026-01-07`,
    );
    const row = await rowOf(/Birch Goods/);
    await userEvent.click(within(row).getByRole('button', { name: 'Disconnect' }));
    const dialog = await screen.findByRole(
      'dialog',
      { name: 'Disconnect ads for Birch Goods?' },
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
  });
});
