import { screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../api';
import type { AdAccount } from '../../../scope';
import { scopeHandlers } from '../../../testing/handlers/accounts';
import { server } from '../../../testing/msw_server';
import { renderScopedPage } from '../../../testing/scoped_page';
import { BusinessPage } from '../business_page';

const LOADED = { timeout: 8000 };
const READER = ['ads:campaign:read', 'ads:report:read'];
const US = 'ATVPDKIKX0DER';

const ACCOUNTS: AdAccount[] = [
  {
    id: 'acct-1',
    shopId: '1',
    marketplaceId: US,
    profileId: '461',
    isActive: true,
    authStatus: 'active',
  },
  {
    id: 'acct-2',
    shopId: '1',
    marketplaceId: 'A1PA6795UKMFR9',
    profileId: '901',
    isActive: true,
    authStatus: 'active',
  },
];
const PROFILES = {
  'acct-1': [{ id: '461', marketplaceId: US, countryCode: 'US', type: 'seller' }],
  'acct-2': [{ id: '901', marketplaceId: 'A1PA6795UKMFR9', countryCode: 'DE', type: 'seller' }],
};

const Overview = () => <p>overview embedded</p>;
const Accounts = () => <p>accounts embedded</p>;

function renderBusiness(entry: string) {
  server.use(
    ...scopeHandlers(ACCOUNTS, PROFILES).handlers,
    // The report workbench's own reads; only the page around it is under test here.
    http.get(`${API_BASE}/ads/reports/capabilities`, () => HttpResponse.json({ requestKinds: [] })),
    http.get(`${API_BASE}/ads/reports/tasks`, () => HttpResponse.json({ data: [] })),
    http.get(`${API_BASE}/ads/reports`, () => HttpResponse.json({ data: [], total: 0 })),
  );
  return renderScopedPage(
    [
      {
        path: '/business',
        element: <BusinessPage overview={Overview} accounts={Accounts} />,
        scoped: false,
      },
    ],
    entry,
    READER,
  );
}

describe('business page', () => {
  it.each([
    ['an unknown view', '/business?view=campaigns'],
    ['a date that does not exist', '/business?view=overview&from=2026-02-30'],
    ['an empty date', '/business?view=accounts&to='],
  ])('blocks all ad data for %s', async (_, entry) => {
    renderBusiness(entry);
    expect(
      await screen.findByText('Invalid business view or dates. Ad data was not loaded.'),
    ).toBeInTheDocument();
    expect(screen.queryByText('overview embedded')).toBeNull();
    expect(screen.queryByText('From business dashboard · Check the current scope')).toBeNull();
  });

  it('shows the source context in its fixed order beside the overview', async () => {
    renderBusiness(
      '/business?view=overview&currency=USD&shopId=1&asin=B0X&from=2026-01-01&to=2026-01-31',
    );
    expect(await screen.findByText('overview embedded')).toBeInTheDocument();
    expect(screen.getByText(/^Shows ad totals for all authorized accounts/)).toBeInTheDocument();
    const items = screen.getAllByRole('listitem').map((item) => item.textContent);
    expect(items).toEqual([
      'Store：1',
      'ASIN：B0X',
      'Start：2026-01-01',
      'End：2026-01-31',
      'Source currency：USD',
    ]);
  });

  it('embeds the ad accounts page for the accounts view', async () => {
    renderBusiness('/business?view=accounts&shopId=1');
    expect(await screen.findByText('accounts embedded')).toBeInTheDocument();
    expect(screen.getByText(/^This is enterprise ad account management/)).toBeInTheDocument();
  });

  it('sets the scope to the mapped account before the reports load', async () => {
    const { location } = renderBusiness('/business?view=reports&shopId=1&marketplace=us');
    await waitFor(() => expect(location()).toContain('adAccountId=acct-1'), LOADED);
    expect(location()).toContain('profileId=461');
    await waitFor(
      () => expect(screen.queryByText('Applying the verified ad scope…')).toBeNull(),
      LOADED,
    );
    expect(screen.queryByText(/validation failed/)).toBeNull();
    expect(await screen.findByText('SP Ad Reports')).toBeInTheDocument();
  });

  it('shows the mapping error and loads nothing when the source matches two accounts', async () => {
    const { location } = renderBusiness('/business?view=reports&shopId=1');
    expect(
      await screen.findByText(
        'The source matches several ad accounts. Add a specific marketplace and try again.',
        {},
        LOADED,
      ),
    ).toBeInTheDocument();
    expect(location()).not.toContain('adAccountId');
  });
});
