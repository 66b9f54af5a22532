import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../api';
import type { BulkResult } from '../../../components/item_outcome';
import { demoAccountHandlers, DEMO_ACCOUNTS } from '../../../testing/handlers/accounts';
import {
  campaign,
  campaignService,
  type CampaignRecord,
  type CampaignScenario,
} from '../../../testing/handlers/campaigns';
import { server } from '../../../testing/msw_server';
import { renderWithProviders } from '../../../testing/render';
import { BudgetDialog } from '../components/budget_dialog';
import { ResultsDialog } from '../components/results_dialog';
import { SyncControl } from '../components/sync_control';
import { LOADED, renderWorkbench } from './render_workbench';

const SCOPE = 'adAccountId=us-1&from=2026-01-01&to=2026-01-07';

function serve(rows: CampaignRecord[], scenario: CampaignScenario = 'ok') {
  const service = campaignService(rows, scenario);
  server.use(...demoAccountHandlers(), ...service.handlers);
  return service;
}

async function selectRows(user: ReturnType<typeof userEvent.setup>, ids: string[]) {
  await screen.findByRole('table', {}, LOADED);
  for (const id of ids)
    await user.click(await screen.findByRole('checkbox', { name: `Select ${id}` }, LOADED));
}

describe('campaign bulk actions', () => {
  it('sends the loaded versions, and shows one outcome per campaign', async () => {
    const user = userEvent.setup();
    const rows = [
      campaign({ id: 'c1', updatedAt: '2026-01-01T00:00:00Z' }),
      campaign({ id: 'c2', updatedAt: '2026-01-02T00:00:00Z' }),
    ];
    const service = serve(rows);
    renderWorkbench(`/sp?${SCOPE}`);
    await selectRows(user, ['c1', 'c2']);
    // Another operator changes c2 after it was loaded: its version no longer matches.
    service.rows()[1].updatedAt = '2026-01-09T00:00:00Z';
    const bar = screen.getByRole('region', { name: '2 selected' });
    await user.click(within(bar).getByRole('button', { name: 'Pause' }));
    const dialog = await screen.findByRole('dialog', { name: 'Results by item' }, LOADED);
    const bulk = service.requests.find((request) => request.path === '/ads/campaigns/bulk');
    expect(bulk?.body).toEqual({
      ids: ['c1', 'c2'],
      action: 'pause',
      payload: {
        expectedVersions: { c1: '2026-01-01T00:00:00Z', c2: '2026-01-02T00:00:00Z' },
      },
    });
    const lines = within(dialog).getAllByRole('listitem');
    expect(lines[0]).toHaveTextContent('c1Platform confirmed');
    expect(lines[1]).toHaveTextContent('c2Failedversion conflict');
  });

  it.each([
    ['localOnly', 'Local draft only', 'localOnly'],
    ['unknown', 'Unknown result; verify before retrying', 'unknown'],
  ] as const)('reads a %s outcome as not done', async (scenario, text, kind) => {
    const user = userEvent.setup();
    serve([campaign({ id: 'c1' })], scenario);
    renderWorkbench(`/sp?${SCOPE}`);
    await selectRows(user, ['c1']);
    await user.click(screen.getByRole('button', { name: 'Archive' }));
    const dialog = await screen.findByRole('dialog', { name: 'Results by item' }, LOADED);
    const badge = within(dialog).getByText(text).closest('[data-outcome]');
    expect(badge).toHaveAttribute('data-outcome', kind);
    expect(within(dialog).queryByText('Platform confirmed')).not.toBeInTheDocument();
  });

  it('opens the budget dialog with the selected campaigns and submits the budget with versions', async () => {
    const user = userEvent.setup();
    const service = serve([
      campaign({ id: 'c1', campaignName: 'Towels', budgetAmount: 20 }),
      campaign({ id: 'c2', campaignName: 'Mugs', budgetAmount: 30 }),
    ]);
    renderWorkbench(`/sp?${SCOPE}`);
    await selectRows(user, ['c1', 'c2']);
    await user.click(screen.getByRole('button', { name: 'Update Bid' }));
    const dialog = await screen.findByRole('dialog', { name: 'Adjust campaign daily budget' });
    await user.type(within(dialog).getByRole('textbox', { name: /New daily budget/ }), '12.5');
    expect(within(dialog).getByText('Towels: 20.00 USD → 12.50 USD')).toBeInTheDocument();
    await user.click(within(dialog).getByRole('button', { name: 'Confirm budget changes' }));
    await screen.findByRole('dialog', { name: 'Results by item' }, LOADED);
    const bulk = service.requests.find((request) => request.path === '/ads/campaigns/bulk');
    expect(bulk?.body).toMatchObject({
      ids: ['c1', 'c2'],
      action: 'updateBudget',
      payload: {
        budget: 12.5,
        expectedVersions: { c1: expect.any(String), c2: expect.any(String) },
      },
    });
  });

  it('keeps the budget entry and shows the service message when the bulk call fails', async () => {
    const user = userEvent.setup();
    serve([campaign({ id: 'c1', campaignName: 'Towels' })], 'bulkFails');
    renderWorkbench(`/sp?${SCOPE}`);
    await selectRows(user, ['c1']);
    await user.click(screen.getByRole('button', { name: 'Update Bid' }));
    const dialog = await screen.findByRole('dialog', { name: 'Adjust campaign daily budget' });
    const amount = within(dialog).getByRole('textbox', { name: /New daily budget/ });
    await user.type(amount, '12');
    await user.click(within(dialog).getByRole('button', { name: 'Confirm budget changes' }));
    expect(await within(dialog).findByText(/API 500/, {}, LOADED)).toBeInTheDocument();
    expect(amount).toHaveValue('12');
  });
});

describe('budget dialog', () => {
  it.each([
    ['0', false],
    ['-1', false],
    ['1.234', false],
    ['abc', false],
    ['12', true],
    ['12.5', true],
  ])('judges the entry %j (accepted: %s)', async (typed, accepted) => {
    const user = userEvent.setup();
    renderWithProviders(
      <BudgetDialog
        campaigns={[{ id: 'c1', campaignName: 'Towels', budgetAmount: 20 }]}
        currency="USD"
        onClose={() => {}}
        onDone={() => {}}
      />,
      { language: 'en-US' },
    );
    const dialog = await screen.findByRole('dialog', { name: 'Adjust campaign daily budget' });
    await user.type(within(dialog).getByRole('textbox', { name: /New daily budget/ }), typed);
    const confirm = within(dialog).getByRole('button', { name: 'Confirm budget changes' });
    const preview = within(dialog).getByText(/^Towels: /);
    if (accepted) {
      expect(confirm).toBeEnabled();
      expect(preview).toHaveTextContent(`→ ${Number(typed).toFixed(2)} USD`);
    } else {
      expect(confirm).toBeDisabled();
      expect(preview).toHaveTextContent('Towels: 20.00 USD → —');
    }
  });
});

describe('results dialog', () => {
  it('shows no lines and says so when the service sent no items', async () => {
    const result: BulkResult = { updated: 2, failed: 0, skipped: 0 };
    renderWithProviders(<ResultsDialog result={result} onClose={() => {}} />, {
      language: 'en-US',
    });
    const dialog = await screen.findByRole('dialog', { name: 'Results by item' });
    expect(within(dialog).queryAllByRole('listitem')).toEqual([]);
    expect(within(dialog).getByText(/no result per item/)).toBeInTheDocument();
  });
});

describe('sync control', () => {
  it('is a disabled button that says why when no account is authorized', async () => {
    server.use(http.get(`${API_BASE}/ads/accounts`, () => HttpResponse.json([])));
    renderWithProviders(<SyncControl code="sp" onSynced={() => {}} />, { language: 'en-US' });
    const user = userEvent.setup();
    const button = await screen.findByRole('button', { name: 'Sync from Amazon' });
    await waitFor(() => expect(button).not.toHaveAttribute('data-loading'));
    expect(button).toBeDisabled();
    await user.hover(button.parentElement as HTMLElement);
    expect(
      await screen.findByText(
        'Please authorize an Amazon Ads account on the Ad Accounts page first',
      ),
    ).toBeInTheDocument();
  });

  it.each([
    ['one account', DEMO_ACCOUNTS.slice(0, 1), 'direct'],
    ['several accounts', DEMO_ACCOUNTS, 'menu'],
  ] as const)('with %s', async (_case, accounts, shape) => {
    const user = userEvent.setup();
    const service = serve([campaign({ id: 'c1', campaignName: 'Towels' })]);
    server.use(http.get(`${API_BASE}/ads/accounts`, () => HttpResponse.json(accounts)));
    renderWorkbench(`/sp?${SCOPE}`);
    // The control is a disabled button until the accounts have arrived.
    const button = await waitFor(() => {
      const found = screen.getByRole('button', { name: 'Sync from Amazon' });
      expect(found).toBeEnabled();
      return found;
    }, LOADED);
    await user.click(button);
    if (shape === 'menu') {
      // Named by its own label, not by the button that opens it.
      const menu = await screen.findByRole('menu', { name: 'Select account' });
      expect(
        within(menu)
          .getAllByRole('menuitem')
          .map((item) => item.textContent),
      ).toEqual(['1001', '2001', '3001']);
      await user.click(within(menu).getByRole('menuitem', { name: '2001' }));
    }
    expect(await screen.findByText('Sync complete (1 campaigns)', {}, LOADED)).toBeInTheDocument();
    const sync = service.requests.find((request) => request.path === '/ads/campaigns/sync');
    expect(sync?.body).toEqual({ accountId: shape === 'menu' ? 'de-1' : 'us-1' });
    await waitFor(() =>
      expect(service.requests.filter((request) => request.path === '/ads/campaigns')).toHaveLength(
        2,
      ),
    );
  });
});
