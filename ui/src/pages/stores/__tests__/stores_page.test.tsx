import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { demoAccountHandlers } from '../../../testing/handlers/accounts';
import { storeHandlers, type StoreScenario } from '../../../testing/handlers/stores';
import { server } from '../../../testing/msw_server';
import { renderScopedPage } from '../../../testing/scoped_page';
import StoresPage from '../stores_page';

const LOADED = { timeout: 8000 };

function serve(scenario: StoreScenario = {}) {
  const served = storeHandlers(scenario);
  server.use(...demoAccountHandlers(), ...served.handlers);
  return served.requests;
}

const renderPage = () =>
  renderScopedPage(
    [
      { path: '/stores', element: <StoresPage />, scoped: false },
      { path: '/creatives', element: <p>asset library</p>, scoped: false },
    ],
    '/stores?adAccountId=us-1',
    ['ads:asset:read'],
  );

describe('brand stores', () => {
  it('asks Amazon for brands while sync is on and only the service once it is off', async () => {
    const requests = serve();
    const user = userEvent.setup();
    renderPage();
    const table = await screen.findByRole('table', { name: 'Brands and stores' }, LOADED);
    expect(within(table).getByRole('row', { name: /ENTITY1/ })).toHaveTextContent(
      'Northwind Outdoor',
    );
    expect(within(table).getByRole('row', { name: /ENTITY2/ })).toHaveTextContent('Not provided');
    expect(screen.getByText('Total: 2 brands')).toBeInTheDocument();
    expect(requests.brands[0].get('accountId')).toBe('us-1');
    expect(requests.brands[0].get('profileId')).toBe('1001');

    const toggles = screen.getAllByRole('button', { name: 'Amazon sync enabled' });
    await user.click(toggles[0]);
    expect(await screen.findByRole('button', { name: 'Fetch from Amazon' })).toBeInTheDocument();
    await waitFor(() => expect(requests.brands).toHaveLength(2));
    expect(requests.brands[1].has('accountId')).toBe(false);
    // The store list keeps its own setting.
    expect(requests.stores.every((query) => query.get('accountId') === 'us-1')).toBe(true);
    expect(screen.getByText('Latest Amazon data')).toBeInTheDocument();
  });

  it('keeps the store list when the brands cannot be read', async () => {
    serve({ brandsFail: true });
    renderPage();
    expect(await screen.findByText('Could not load brands', {}, LOADED)).toBeInTheDocument();
    const stores = await screen.findByRole('table', { name: 'Store pages' }, LOADED);
    expect(within(stores).getByRole('row', { name: /STORE1/ })).toHaveTextContent('active');
    expect(within(stores).getByRole('link', { name: 'Home' })).toHaveAttribute(
      'href',
      'https://www.amazon.com/stores/page/STORE1-Home',
    );
    expect(screen.getByText('Total: 2 store page records')).toBeInTheDocument();
  });

  it("shows a brand's logos with their details and leads to the asset library", async () => {
    const requests = serve();
    const user = userEvent.setup();
    const { location } = renderPage();
    const table = await screen.findByRole('table', { name: 'Brands and stores' }, LOADED);
    await user.click(
      within(within(table).getByRole('row', { name: /ENTITY1/ })).getByRole('button', {
        name: 'View assets',
      }),
    );
    const dialog = await screen.findByRole('dialog', { name: 'Brand assets' });
    expect(within(dialog).getByRole('textbox', { name: 'Brand Entity ID' })).toHaveValue('ENTITY1');
    const logo = await within(dialog).findByRole('row', { name: /Northwind logo/ }, LOADED);
    expect(logo).toHaveTextContent('amzn1.assetlibra…');
    expect(logo).toHaveTextContent('AVAILABLE');
    expect(within(logo).getByRole('link', { name: 'View' })).toBeInTheDocument();
    expect(requests.logos).toEqual(['ENTITY1']);

    await user.click(within(logo).getByRole('button', { name: 'Details' }));
    const details = await screen.findByRole('dialog', {
      name: 'Asset details — amzn1.assetlibra…',
    });
    expect(details).toHaveTextContent('"name": "Northwind logo"');
    await user.click(within(details).getByRole('button', { name: /close/i }));

    const field = within(dialog).getByRole('textbox', { name: 'Brand Entity ID' });
    await user.clear(field);
    expect(
      await within(dialog).findByText(
        'Enter a brand entity ID or select a brand from the Brands tab',
      ),
    ).toBeInTheDocument();
    await user.type(field, 'ENTITY2');
    expect(
      await within(dialog).findByText('No available logos for this brand', {}, LOADED),
    ).toBeInTheDocument();

    await user.click(within(dialog).getByRole('button', { name: 'Manage assets' }));
    await waitFor(() => expect(location()).toMatch(/^\/creatives\?adAccountId=us-1/));
  });

  it('refuses a store address without its scheme and sends nothing, then looks up a full one', async () => {
    const requests = serve();
    const user = userEvent.setup();
    renderPage();
    await user.click(await screen.findByRole('tab', { name: 'Store pages' }, LOADED));
    await user.click(screen.getByRole('button', { name: 'Check landing-page products' }));
    const field = await screen.findByRole('textbox', { name: 'Store page URL' });
    await user.type(field, 'www.amazon.com/stores/page/STORE1-Home');
    await user.click(screen.getByRole('button', { name: 'Look up ASINs' }));
    expect(await screen.findByText('Enter a valid HTTP(S) URL')).toBeInTheDocument();
    expect(requests.lookups).toEqual([]);

    await user.clear(field);
    await user.type(field, '  https://www.amazon.com/stores/page/STORE1-Home ');
    await user.click(screen.getByRole('button', { name: 'Look up ASINs' }));
    expect(await screen.findByText('Found 2 ASINs', {}, LOADED)).toBeInTheDocument();
    expect(screen.getByText('Results (total: 2 ASINs,Store Page ID: SP-HOME)')).toBeInTheDocument();
    expect(screen.getByRole('link', { name: 'B0TRAIL001' })).toHaveAttribute(
      'href',
      'https://www.amazon.com/dp/B0TRAIL001',
    );
    expect(requests.lookups).toEqual([
      { accountId: 'us-1', url: 'https://www.amazon.com/stores/page/STORE1-Home' },
    ]);
  });
});
