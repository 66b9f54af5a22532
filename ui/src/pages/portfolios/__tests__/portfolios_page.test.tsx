import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../api';
import { demoAccountHandlers } from '../../../testing/handlers/accounts';
import { server } from '../../../testing/msw_server';
import { renderScopedPage } from '../../../testing/scoped_page';
import PortfoliosPage from '../portfolios_page';

const LOADED = { timeout: 8000 };

const PORTFOLIOS = [
  {
    id: 'pf-1',
    portfolioId: 'pf-1',
    portfolioName: 'Always on',
    budgetPolicy: 'MONTHLY_RECURRING',
    budgetAmount: 1500,
    budgetCurrency: 'USD',
    inBudget: true,
    expectedVersion: 'v1',
  },
];

const CAMPAIGNS = {
  items: [
    {
      id: 'cmp-1',
      campaignId: 'a1',
      name: 'Towels',
      type: 'sp',
      portfolioId: 'pf-1',
      state: 'enabled',
    },
    { id: 'cmp-2', campaignId: 'a2', name: 'Old mats', type: 'sb', state: 'archived' },
  ],
  errors: [{ type: 'sd', message: 'throttled' }],
};

function servePortfolios() {
  const sent: Record<string, unknown>[] = [];
  server.use(
    ...demoAccountHandlers(),
    http.get(`${API_BASE}/ads/portfolios`, () => HttpResponse.json(PORTFOLIOS)),
    http.get(`${API_BASE}/ads/portfolios/campaigns`, () => HttpResponse.json(CAMPAIGNS)),
    http.post(`${API_BASE}/ads/portfolios`, async ({ request }) => {
      sent.push((await request.json()) as Record<string, unknown>);
      return HttpResponse.json({ message: 'Amazon Ads did not answer' }, { status: 504 });
    }),
  );
  return sent;
}

const renderPage = () =>
  renderScopedPage(
    [{ path: '/portfolios', element: <PortfoliosPage /> }],
    '/portfolios?adAccountId=us-1',
    ['ads:portfolio:read', 'ads:portfolio:manage', 'ads:campaign:manage'],
  );

describe('portfolios page', () => {
  it('blanks the counts and names the ad type a partial listing left out', async () => {
    servePortfolios();
    const user = userEvent.setup();
    renderPage();
    const row = await screen.findByRole('row', { name: /Always on/ }, LOADED);
    expect(row).toHaveTextContent('Monthly recurring');
    expect(row).toHaveTextContent('Resets monthly');
    expect(row).toHaveTextContent('—');
    expect(row).toHaveTextContent('Within budget');

    await user.click(within(row).getByRole('button', { name: 'Always on' }));
    expect(
      await screen.findByText(
        'SD: This ad type could not be loaded; the list is incomplete throttled',
      ),
    ).toBeInTheDocument();
    // Filtered to the portfolio: only its campaign is shown.
    expect(screen.getByRole('checkbox', { name: 'Select Towels' })).toBeEnabled();
    expect(screen.queryByRole('checkbox', { name: 'Select Old mats' })).not.toBeInTheDocument();
    await user.selectOptions(screen.getByRole('combobox', { name: 'Portfolio' }), 'All');
    expect(screen.getByRole('checkbox', { name: 'Select Old mats' })).toBeDisabled();
    await user.click(screen.getByRole('checkbox', { name: 'Select all shown campaigns' }));
    expect(screen.getByRole('button', { name: 'Move campaigns (1)' })).toBeEnabled();
  });

  it('keeps the request id for a retry and makes a new one once the fields change', async () => {
    const sent = servePortfolios();
    const user = userEvent.setup();
    renderPage();
    await user.click(await screen.findByRole('button', { name: 'Create portfolio' }, LOADED));
    const dialog = await screen.findByRole('dialog');
    const name = within(dialog).getByRole('textbox', { name: 'Portfolio name' });
    const tick = within(dialog).getByRole('checkbox', {
      name: 'I checked the account, objects and settings',
    });
    const submit = within(dialog).getByRole('button', { name: 'Confirm' });
    await user.type(name, 'Holiday');
    await user.click(tick);
    await user.click(submit);
    expect(await within(dialog).findByRole('alert')).toHaveTextContent(
      'Outcome unconfirmed. Refresh and reconcile the platform list before submitting again. Amazon Ads did not answer',
    );
    await waitFor(() => expect(tick).not.toBeChecked());
    expect(submit).toBeDisabled();

    await user.click(tick);
    await user.click(submit);
    await waitFor(() => expect(sent).toHaveLength(2));
    await waitFor(() => expect(tick).not.toBeChecked());
    await user.type(name, ' 2');
    await user.click(tick);
    await user.click(submit);
    await waitFor(() => expect(sent).toHaveLength(3));

    expect(sent[0]).toMatchObject({
      portfolioName: 'Holiday',
      budgetPolicy: 'NO_CAP',
      accountId: 'us-1',
      confirmed: true,
    });
    expect(sent[0].requestId).toMatch(/^[0-9a-f]{21}$/);
    expect(sent[1].requestId).toBe(sent[0].requestId);
    expect(sent[2]).toMatchObject({ portfolioName: 'Holiday 2' });
    expect(sent[2].requestId).not.toBe(sent[0].requestId);
    expect(sent[0]).not.toHaveProperty('expectedVersion');
  });
});
