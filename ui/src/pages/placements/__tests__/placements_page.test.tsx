import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../api';
import { demoAccountHandlers } from '../../../testing/handlers/accounts';
import { server } from '../../../testing/msw_server';
import { renderScopedPage } from '../../../testing/scoped_page';
import PlacementsPage from '../placements_page';

const LOADED = { timeout: 8000 };
const ENTRY = '/placements?adAccountId=us-1&from=2026-01-01&to=2026-01-07';

const config = {
  campaignName: 'Towels exact',
  readAt: '2026-01-08T10:00:00.000Z',
  strategy: 'legacyForSales',
  expectedVersion: 'plc-0',
  placements: [
    { placement: 'PLACEMENT_TOP', percentage: 20 },
    { placement: 'PLACEMENT_REST_OF_SEARCH', percentage: 0 },
    { placement: 'PLACEMENT_PRODUCT_PAGE', percentage: 10 },
  ],
};

function servePlacements(configAnswer: () => Response) {
  const sent: unknown[] = [];
  let configReads = 0;
  server.use(
    ...demoAccountHandlers(),
    http.get(`${API_BASE}/ads/campaigns`, () =>
      HttpResponse.json([
        { id: 'cmp-1', campaignName: 'Towels exact', status: 'enabled' },
        { id: 'cmp-2', campaignName: 'Old towels', status: 'archived' },
      ]),
    ),
    http.get(`${API_BASE}/ads/campaigns/:id/placements`, () => {
      configReads += 1;
      return configAnswer();
    }),
    http.get(`${API_BASE}/ads/reports`, () =>
      HttpResponse.json([{ dimension: 'Detail Page on-Amazon', spend: 3, sales: 12, acos: 0.25 }]),
    ),
    http.post(`${API_BASE}/ads/campaigns/:id/placements`, async ({ request }) => {
      sent.push(await request.json());
      return HttpResponse.json(config);
    }),
  );
  return { sent, configReads: () => configReads };
}

const renderPage = () =>
  renderScopedPage([{ path: '/placements', element: <PlacementsPage /> }], ENTRY, [
    'ads:campaign:read',
    'ads:campaign:manage',
  ]);

async function chooseCampaign(user: ReturnType<typeof userEvent.setup>) {
  const select = await screen.findByRole('combobox', { name: 'SP campaign' }, LOADED);
  await waitFor(() => expect(select).toBeEnabled(), LOADED);
  await user.click(select);
  expect(screen.queryByRole('option', { name: 'Old towels' })).not.toBeInTheDocument();
  await user.click(await screen.findByRole('option', { name: 'Towels exact' }));
}

describe('placements page', () => {
  it('joins report rows to placements and posts one confirmed change at the read version', async () => {
    const { sent } = servePlacements(() => HttpResponse.json(config));
    const user = userEvent.setup();
    renderPage();
    await chooseCampaign(user);

    const table = await screen.findByRole('table', { name: 'Performance' }, LOADED);
    expect(screen.getByText(/Bidding strategy: Dynamic: down only$/)).toBeInTheDocument();
    const productPages = within(table).getByRole('row', { name: /Product pages/ });
    expect(productPages).toHaveTextContent('10%');
    expect(productPages).toHaveTextContent('25.00%');

    await user.click(
      within(table).getByRole('button', { name: 'Preview adjustment Top of search' }),
    );
    const dialog = await screen.findByRole('dialog');
    const input = within(dialog).getByRole('textbox', { name: 'Adjustment percentage' });
    await user.clear(input);
    await user.type(input, '50');
    await user.click(within(dialog).getByRole('checkbox', { name: /I checked the account/ }));
    await user.click(within(dialog).getByRole('button', { name: 'Confirm update' }));

    expect(await screen.findByRole('status')).toHaveTextContent(
      'Amazon confirmed the placement update',
    );
    expect(sent).toEqual([
      {
        expectedVersion: 'plc-0',
        confirmed: true,
        changes: [{ placement: 'PLACEMENT_TOP', percentage: 50 }],
      },
    ]);
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
  });

  it('reads the configuration once, says why editing is unavailable and locks every adjustment', async () => {
    const reads = servePlacements(() =>
      HttpResponse.json({ message: 'platform unavailable' }, { status: 502 }),
    );
    const user = userEvent.setup();
    renderPage();
    await chooseCampaign(user);

    expect(
      await screen.findByText(
        /Could not read platform settings\. Editing is unavailable\. .*platform unavailable/,
        undefined,
        LOADED,
      ),
    ).toBeInTheDocument();
    const buttons = screen.getAllByRole('button', { name: /^Preview adjustment/ });
    expect(buttons).toHaveLength(3);
    for (const button of buttons) expect(button).toBeDisabled();
    expect(reads.configReads()).toBe(1);
  });

  it('reads the history only when its view opens, and again on Retry after a failure', async () => {
    servePlacements(() => HttpResponse.json(config));
    let historyReads = 0;
    server.use(
      http.get(`${API_BASE}/ads/campaigns/:id/placements/history`, () => {
        historyReads += 1;
        return historyReads === 1
          ? HttpResponse.json({ message: 'busy' }, { status: 503 })
          : HttpResponse.json([]);
      }),
    );
    const user = userEvent.setup();
    renderPage();
    await chooseCampaign(user);
    await screen.findByRole('table', { name: 'Performance' }, LOADED);
    expect(historyReads).toBe(0);

    await user.click(screen.getByText('Adjustment history'));
    expect(await screen.findByText('Failed to load', undefined, LOADED)).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Retry' }));
    expect(await screen.findByText('No adjustment history', undefined, LOADED)).toBeInTheDocument();
    expect(historyReads).toBe(2);
  });
});
