import { screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { demoAccountHandlers } from '../../../testing/handlers/accounts';
import {
  campaign,
  campaignService,
  type CampaignRecord,
  type CampaignScenario,
} from '../../../testing/handlers/campaigns';
import { server } from '../../../testing/msw_server';
import { LOADED, READER, renderWorkbench } from './render_workbench';

const scopeQuery = (account = 'us-1') => `adAccountId=${account}&from=2026-01-01&to=2026-01-07`;

function serve(rows: CampaignRecord[], scenario: CampaignScenario = 'ok') {
  const service = campaignService(rows, scenario);
  server.use(...demoAccountHandlers(), ...service.handlers);
  return service;
}

async function rowOf(name: string | RegExp) {
  const table = await screen.findByRole('table', {}, LOADED);
  return within(table).findByRole('row', { name }, LOADED);
}

const toneOf = (row: HTMLElement, text: string) =>
  within(row).getByText(text).closest('[data-tone]')?.getAttribute('data-tone');

describe('campaign table', () => {
  it('shows figures in the account currency with the chips judged on unrounded values', async () => {
    serve([
      campaign({
        campaignName: 'Towels',
        adAccountId: 'de-1',
        budgetAmount: 1234.5,
        metrics: {
          impressions: 12345,
          clicks: 67,
          ctr: 0.0543,
          spend: 1234.5,
          sales: 99,
          acos: 0.25,
          roas: 2,
        },
      }),
      campaign({
        campaignName: 'Mugs',
        adAccountId: 'de-1',
        budgetAmount: null,
        metrics: { acos: 0.2499, roas: 1.99 },
      }),
    ]);
    renderWorkbench(`/sp?${scopeQuery('de-1')}`);
    const towels = await rowOf(/Towels/);
    for (const text of [
      '1234.50 EUR',
      '12,345',
      '67',
      '5.43%',
      '€1,234.50',
      '€99.00',
      '25.0%',
      '2.00x',
    ])
      expect(towels).toHaveTextContent(text);
    expect(toneOf(towels, '25.0%')).toBe('warning');
    expect(toneOf(towels, '2.00x')).toBe('warning');
    const mugs = await rowOf(/Mugs/);
    expect(toneOf(mugs, '25.0%')).toBe('success');
    expect(toneOf(mugs, '1.99x')).toBe('danger');
    expect(mugs).toHaveTextContent('-');
    expect(mugs).toHaveTextContent('—');
  });

  it('links the name to the detail page with the query, opened in a new tab', async () => {
    const user = userEvent.setup();
    serve([campaign({ id: 'c/1?x', campaignName: 'Towels' })]);
    const opened: string[] = [];
    renderWorkbench(`/sp?${scopeQuery()}&view=campaigns`, undefined, (path) => opened.push(path));
    const link = within(await rowOf(/Towels/)).getByRole('link', { name: 'Towels' });
    const expected = `/sp/campaigns/c%2F1%3Fx?${scopeQuery()}&view=campaigns`;
    expect(link).toHaveAttribute('href', expected);
    await user.click(link);
    expect(opened).toEqual([expected]);
  });

  it('sends the State filter as state and caches that list apart from the unfiltered one', async () => {
    const user = userEvent.setup();
    const service = serve([
      campaign({ campaignName: 'Live', state: 'enabled' }),
      campaign({ campaignName: 'Resting', state: 'paused', status: 'paused' }),
    ]);
    const { queryClient } = renderWorkbench(`/sp?${scopeQuery()}`);
    await rowOf(/Live/);
    await user.click(screen.getByRole('combobox', { name: 'State' }));
    await user.click(await screen.findByRole('option', { name: 'Paused' }));
    await rowOf(/Resting/);
    expect(screen.queryByText('Live')).not.toBeInTheDocument();
    expect(service.requests.map((request) => request.query.state)).toEqual([undefined, 'paused']);
    const cached = queryClient
      .getQueryCache()
      .findAll({ predicate: (query) => JSON.stringify(query.queryKey).includes('sp-campaigns') })
      .map((query) => query.queryKey.at(-1));
    expect(cached).toEqual([{}, { state: 'paused' }]);
  });

  it('shows an archived campaign without a pause button or a budget editor', async () => {
    serve([
      campaign({ campaignName: 'Old', status: 'archived', state: 'archived', budgetAmount: 5 }),
    ]);
    renderWorkbench(`/sp?${scopeQuery()}`);
    const row = await rowOf(/Old/);
    expect(within(row).getAllByText('Archived').length).toBeGreaterThan(0);
    expect(within(row).queryByRole('button', { name: /Pause|Resume/ })).not.toBeInTheDocument();
    expect(within(row).queryByTitle('Click to edit')).not.toBeInTheDocument();
  });

  it('pauses and resumes by the delivery status, then reloads', async () => {
    const user = userEvent.setup();
    const service = serve([campaign({ id: 'c1', campaignName: 'Towels' })]);
    renderWorkbench(`/sp?${scopeQuery()}`);
    await user.click(within(await rowOf(/Towels/)).getByRole('button', { name: 'Pause' }));
    expect(await screen.findByText('Paused Towels')).toBeInTheDocument();
    await user.click(
      await within(await rowOf(/Towels/)).findByRole('button', { name: 'Resume' }, LOADED),
    );
    expect(await screen.findByText('Resumed Towels')).toBeInTheDocument();
    const changes = service.requests.filter((request) => request.method === 'PATCH');
    expect(changes.map((request) => [request.path, request.body])).toEqual([
      ['/ads/campaigns/c1/pause', undefined],
      ['/ads/campaigns/c1/resume', undefined],
    ]);
  });

  it('gives a reader no change controls', async () => {
    serve([campaign({ campaignName: 'Towels' })]);
    renderWorkbench(`/sp?${scopeQuery()}`, READER);
    const row = await rowOf(/Towels/);
    expect(within(row).getByRole('button', { name: 'Pause' })).toBeDisabled();
    expect(within(row).queryByTitle('Click to edit')).not.toBeInTheDocument();
    expect(within(row).queryByRole('checkbox')).not.toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Sync from Amazon' })).not.toBeInTheDocument();
  });

  it.each([
    ['', 'Enter a number'],
    ['abc', 'Enter digits only, for example 12.5'],
    ['0', 'Must be greater than 0'],
    ['1.234', 'At most 2 decimal places'],
  ])('refuses the budget %j in the editor without sending it', async (typed, message) => {
    const user = userEvent.setup();
    const service = serve([campaign({ campaignName: 'Towels', budgetAmount: 50 })]);
    renderWorkbench(`/sp?${scopeQuery()}`);
    await user.click(within(await rowOf(/Towels/)).getByTitle('Click to edit'));
    const editor = screen.getByRole('textbox', { name: 'Daily Budget' });
    await user.clear(editor);
    if (typed) await user.type(editor, typed);
    await user.keyboard('{Enter}');
    expect(await screen.findByText(`Save failed: ${message}`)).toBeInTheDocument();
    expect(editor).toHaveValue(typed);
    expect(service.requests.filter((request) => request.method === 'PATCH')).toEqual([]);
  });

  it('saves a budget typed in place as a number', async () => {
    const user = userEvent.setup();
    const service = serve([campaign({ id: 'c1', campaignName: 'Towels', budgetAmount: 50 })]);
    renderWorkbench(`/sp?${scopeQuery()}`);
    await user.click(within(await rowOf(/Towels/)).getByTitle('Click to edit'));
    const editor = screen.getByRole('textbox', { name: 'Daily Budget' });
    await user.clear(editor);
    await user.type(editor, '12.5{Enter}');
    expect(await within(await rowOf(/Towels/)).findByText('12.50 USD', {}, LOADED)).toBeVisible();
    const patch = service.requests.find((request) => request.method === 'PATCH');
    expect(patch).toMatchObject({ path: '/ads/campaigns/c1', body: { budgetAmount: 12.5 } });
  });

  it('sorts by daily budget and by spend', async () => {
    const user = userEvent.setup();
    serve([
      campaign({ campaignName: 'Alpha', budgetAmount: '30', metrics: { spend: 5 } }),
      campaign({ campaignName: 'Bravo', budgetAmount: 100, metrics: { spend: 1 } }),
      campaign({ campaignName: 'Charlie', budgetAmount: 9, metrics: { spend: 50 } }),
    ]);
    renderWorkbench(`/sp?${scopeQuery()}`);
    await rowOf(/Alpha/);
    const names = () =>
      screen
        .getAllByRole('row')
        .slice(1)
        .map((row) => within(row).getByRole('link').textContent);
    await user.click(screen.getByRole('button', { name: 'Daily Budget' }));
    expect(names()).toEqual(['Charlie', 'Alpha', 'Bravo']);
    await user.click(screen.getByRole('button', { name: 'Spend' }));
    expect(names()).toEqual(['Bravo', 'Alpha', 'Charlie']);
  });

  it('shows the empty text of the ad type', async () => {
    serve([]);
    renderWorkbench(`/sd?${scopeQuery()}`);
    expect(
      await screen.findByText(
        'No SD campaigns — click sync to fetch from Amazon, or create manually',
        {},
        LOADED,
      ),
    ).toBeInTheDocument();
  });
});
