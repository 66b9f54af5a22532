import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../api';
import { server } from '../../../testing/msw_server';
import { demoAccountHandlers, scopeHandlers } from '../../../testing/handlers/accounts';
import { campaign, campaignService } from '../../../testing/handlers/campaigns';
import { LOADED, renderWorkbench } from './render_workbench';

const US = 'adAccountId=us-1&from=2026-01-01&to=2026-01-07';

describe('campaign workbench', () => {
  it('offers to connect an account when the user has none, leading to the accounts page', async () => {
    const user = userEvent.setup();
    server.use(...scopeHandlers([]).handlers);
    const { location } = renderWorkbench('/sp');
    expect(
      await screen.findByRole('heading', { name: 'Connect advertising account' }, LOADED),
    ).toBeInTheDocument();
    expect(screen.getByText('Campaign management')).toBeInTheDocument();
    expect(screen.getByRole('heading', { name: 'Sponsored Products' })).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Connect advertising account' }));
    await waitFor(() => expect(location()).toBe('/ad-accounts'));
  });

  it.each([
    ['no account chosen', '/sb', 'Choose an account to view campaign data'],
    [
      'an account the user cannot see',
      '/sb?adAccountId=nope',
      'Choose a valid account and date range.',
    ],
    [
      'from after to',
      `/sb?adAccountId=us-1&from=2026-02-01&to=2026-01-01`,
      'Choose a valid account and date range.',
    ],
  ])('shows no campaign data for %s', async (_case, entry, text) => {
    server.use(...demoAccountHandlers());
    renderWorkbench(entry);
    expect(await screen.findByText(text, {}, LOADED)).toBeInTheDocument();
    expect(screen.queryByRole('tablist', { name: 'Workbench views' })).not.toBeInTheDocument();
  });

  it.each([
    ['no view', `/sp?${US}`],
    ['an unknown view', `/sp?${US}&view=bogus`],
  ])('opens the campaigns view for %s', async (_case, entry) => {
    const service = campaignService([campaign({ campaignName: 'Kitchen towels' })]);
    server.use(...demoAccountHandlers(), ...service.handlers);
    renderWorkbench(entry);
    const views = await screen.findByRole('tablist', { name: 'Workbench views' }, LOADED);
    expect(within(views).getByRole('tab', { name: 'Campaigns' })).toHaveAttribute(
      'aria-selected',
      'true',
    );
    expect(await screen.findByText('Kitchen towels', {}, LOADED)).toBeInTheDocument();
  });

  it('switches from the negative-targeting view to SD keeping the scope', async () => {
    const user = userEvent.setup();
    const service = campaignService([
      campaign({ campaignName: 'Towels SD', campaignType: 'sponsoredDisplay' }),
    ]);
    server.use(
      ...demoAccountHandlers(),
      ...service.handlers,
      http.get(`${API_BASE}/ads/keywords`, () => HttpResponse.json([])),
    );
    const { location } = renderWorkbench(`/sp?${US}&attributionWindow=14d&view=negative`);
    const views = await screen.findByRole('tablist', { name: 'Workbench views' }, LOADED);
    expect(within(views).getByRole('tab', { name: 'Negative targeting' })).toHaveAttribute(
      'aria-selected',
      'true',
    );
    expect(
      await screen.findByRole('tab', { name: 'Campaign Negative Keywords' }, LOADED),
    ).toBeInTheDocument();
    await user.click(screen.getByRole('tab', { name: 'SD' }));
    await waitFor(() =>
      expect(location()).toBe(
        '/sd?adAccountId=us-1&from=2026-01-01&to=2026-01-07&attributionWindow=14d',
      ),
    );
    expect(await screen.findByText('Towels SD', {}, LOADED)).toBeInTheDocument();
    expect(screen.getByRole('heading', { name: 'Sponsored Display' })).toBeInTheDocument();
    // Campaign lists carry the date range; parent pickers ask without one.
    const lists = service.requests.filter((request) => request.query.from);
    expect(lists.map((request) => request.query.campaignType)).toEqual(['sponsoredDisplay']);
  });

  it.each([
    [
      'sp',
      ['Campaigns', 'Ad Groups', 'Product Ads', 'Targeting', 'Negative targeting', 'Search terms'],
    ],
    [
      'sb',
      [
        'Campaigns',
        'Ad Groups',
        'Targeting',
        'Ads & creative',
        'Negative targeting',
        'Search terms',
      ],
    ],
    ['sd', ['Campaigns', 'Ad Groups', 'Product Ads', 'Product / audience targeting']],
  ])('offers the views of %s', async (code, names) => {
    server.use(...demoAccountHandlers(), ...campaignService([]).handlers);
    renderWorkbench(`/${code}?${US}`);
    const views = await screen.findByRole('tablist', { name: 'Workbench views' }, LOADED);
    expect(
      within(views)
        .getAllByRole('tab')
        .map((tab) => tab.textContent),
    ).toEqual(names);
  });

  it('sends the scope and the ad type with the list request, in order', async () => {
    const service = campaignService([campaign()]);
    server.use(...demoAccountHandlers(), ...service.handlers);
    renderWorkbench(`/sb?${US}&attributionWindow=30d`);
    await waitFor(() => expect(service.requests).toHaveLength(1), LOADED);
    const [request] = service.requests;
    expect(request.path).toBe('/ads/campaigns');
    expect(Object.entries(request.query)).toEqual([
      ['campaignType', 'sponsoredBrands'],
      ['accountId', 'us-1'],
      ['attributionWindow', '30d'],
      ['from', '2026-01-01'],
      ['to', '2026-01-07'],
    ]);
  });

  it('is not requested at all while the scope is not ready', async () => {
    const list = vi.fn(() => HttpResponse.json([]));
    server.use(...demoAccountHandlers(), http.get(`${API_BASE}/ads/campaigns`, list));
    renderWorkbench('/sp');
    await screen.findByText('Choose an account to view campaign data', {}, LOADED);
    expect(list).not.toHaveBeenCalled();
  });
});
