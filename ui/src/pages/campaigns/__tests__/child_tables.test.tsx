import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../api';
import { demoAccountHandlers } from '../../../testing/handlers/accounts';
import { campaign, campaignService } from '../../../testing/handlers/campaigns';
import { adGroup, childCreationService } from '../../../testing/handlers/child_creation';
import { server } from '../../../testing/msw_server';
import { LOADED, renderWorkbench } from './render_workbench';

const SCOPE = 'adAccountId=us-1&from=2026-01-01&to=2026-01-07';

const keyword = (id: string, fields: Record<string, unknown> = {}) => ({
  id,
  keywordText: `towel ${id}`,
  matchType: 'exact',
  bid: 0.5,
  state: 'enabled',
  campaignId: 'c1',
  adGroupId: 'g1',
  isNegative: false,
  metrics: { impressions: 100, clicks: 3, spend: 1.5, sales: 6, ctr: 0.03, acos: 0.25 },
  ...fields,
});

/** Keywords served from `rows`, recording what the page sent. */
function serveKeywords(rows: ReturnType<typeof keyword>[], bulkAnswer?: () => Response) {
  const sent: { method: string; url: URL; body: unknown }[] = [];
  server.use(
    ...demoAccountHandlers(),
    ...campaignService([]).handlers,
    ...childCreationService().handlers,
    http.get(`${API_BASE}/ads/keywords`, ({ request }) => {
      const url = new URL(request.url);
      sent.push({ method: 'GET', url, body: undefined });
      const negative = url.searchParams.get('isNegative') === 'true';
      return HttpResponse.json(rows.filter((row) => row.isNegative === negative));
    }),
    http.post(`${API_BASE}/ads/keywords/bulk`, async ({ request }) => {
      sent.push({ method: 'POST', url: new URL(request.url), body: await request.json() });
      return bulkAnswer ? bulkAnswer() : HttpResponse.json({ updated: 0 });
    }),
    http.patch(`${API_BASE}/ads/keywords/:id`, async ({ request }) => {
      sent.push({ method: 'PATCH', url: new URL(request.url), body: await request.json() });
      return HttpResponse.json({});
    }),
  );
  return sent;
}

async function openKeywords() {
  const user = userEvent.setup();
  renderWorkbench(`/sp?${SCOPE}&view=targeting`);
  const table = await screen.findByRole('table', {}, LOADED);
  return { user, table };
}

describe('keyword table', () => {
  it('asks for positive keywords of the ad type in the scope', async () => {
    const sent = serveKeywords([keyword('k1')]);
    const { table } = await openKeywords();
    expect(await within(table).findByText('towel k1', {}, LOADED)).toBeInTheDocument();
    expect(Object.fromEntries(sent[0].url.searchParams)).toEqual({
      accountId: 'us-1',
      from: '2026-01-01',
      to: '2026-01-07',
      attributionWindow: '7d',
      campaignType: 'sponsoredProducts',
      isNegative: 'false',
    });
    expect(within(table).getByText('Exact')).toBeInTheDocument();
  });

  it('shows one unknown line per keyword when the bulk answer has no items', async () => {
    serveKeywords([keyword('k1'), keyword('k2')]);
    const { user } = await openKeywords();
    await user.click(await screen.findByRole('checkbox', { name: 'Select k1' }, LOADED));
    await user.click(screen.getByRole('checkbox', { name: 'Select k2' }));
    const bar = screen.getByRole('region', { name: '2 selected' });
    await user.click(within(bar).getByRole('button', { name: 'Pause' }));
    const dialog = await screen.findByRole('dialog', { name: 'Results by item' }, LOADED);
    const lines = within(dialog).getAllByRole('listitem');
    expect(lines).toHaveLength(2);
    for (const line of lines)
      expect(line).toHaveTextContent('Unknown result; verify before retrying');
    expect(within(dialog).queryByText('Platform confirmed')).not.toBeInTheDocument();
  });

  it('refuses a bulk bid below 0.02 and sends an accepted one', async () => {
    const sent = serveKeywords([keyword('k1')], () =>
      HttpResponse.json({
        updated: 1,
        items: [{ id: 'k1', status: 'succeeded', platformConfirmed: true }],
      }),
    );
    const { user } = await openKeywords();
    await user.click(await screen.findByRole('checkbox', { name: 'Select k1' }, LOADED));
    await user.click(screen.getByRole('button', { name: 'Update Bid' }));
    const dialog = await screen.findByRole('dialog', { name: 'Bulk Update Bid (1 keywords)' });
    const price = within(dialog).getByRole('textbox', { name: 'Bid ($)' });
    await user.clear(price);
    await user.type(price, '0.01');
    expect(within(dialog).getByRole('button', { name: 'Confirm Bid' })).toBeDisabled();
    await user.clear(price);
    await user.type(price, '0.35');
    expect(within(dialog).getByText('New Bid: $0.35')).toBeInTheDocument();
    await user.click(within(dialog).getByRole('button', { name: 'Confirm Bid' }));
    await screen.findByRole('dialog', { name: 'Results by item' }, LOADED);
    expect(sent.find((request) => request.method === 'POST')?.body).toEqual({
      ids: ['k1'],
      action: 'updateBid',
      payload: { bid: 0.35 },
      returnItems: true,
    });
  });

  it('refuses a bid typed in place that is not a number, and never sends it', async () => {
    const sent = serveKeywords([keyword('k1')]);
    const { user, table } = await openKeywords();
    await within(table).findByText('towel k1', {}, LOADED);
    await user.click(within(table).getByTitle('Click to edit'));
    const editor = screen.getByRole('textbox', { name: 'bid' });
    await user.clear(editor);
    await user.type(editor, '12abc{Enter}');
    expect(
      await screen.findByText('Save failed: Enter digits only, for example 12.5'),
    ).toBeInTheDocument();
    expect(sent.filter((request) => request.method === 'PATCH')).toEqual([]);
  });
});

describe('negative keyword tables', () => {
  it.each([
    ['Negative Keywords', 'towel n1', 'towel n2'],
    ['Campaign Negative Keywords', 'towel n2', 'towel n1'],
  ])('%s keep only their level', async (tab, shown, hidden) => {
    serveKeywords([
      keyword('n1', { isNegative: true, matchType: 'exact_negative' }),
      keyword('n2', { isNegative: true, matchType: 'negativePhrase', level: 'campaign' }),
    ]);
    const user = userEvent.setup();
    renderWorkbench(`/sp?${SCOPE}&view=negative`);
    await user.click(await screen.findByRole('tab', { name: tab }, LOADED));
    const table = await screen.findByRole('table', {}, LOADED);
    await waitFor(() => expect(within(table).getByText(shown)).toBeInTheDocument(), LOADED);
    expect(within(table).queryByText(hidden)).not.toBeInTheDocument();
  });
});

describe('ads and targets by ad type', () => {
  function serveEmpty() {
    const asked: URL[] = [];
    const record = ({ request }: { request: Request }) => {
      asked.push(new URL(request.url));
      return HttpResponse.json([]);
    };
    server.use(
      ...demoAccountHandlers(),
      ...campaignService([campaign({ id: 'cmp-1', campaignType: 'sponsoredDisplay' })]).handlers,
      ...childCreationService({ groups: [adGroup({ campaignType: 'sponsoredDisplay' })] }).handlers,
      http.get(`${API_BASE}/ads/product-ads`, record),
      http.get(`${API_BASE}/ads/product-targets`, record),
    );
    return asked;
  }

  it('shows Sponsored Brands ads read-only, pointing to the wizard', async () => {
    const asked = serveEmpty();
    renderWorkbench(`/sb?${SCOPE}&view=creatives`);
    expect(
      await screen.findByText(
        'Use the campaign creation wizard to configure Sponsored Brands ads, or manage existing ads on the creatives page.',
        {},
        LOADED,
      ),
    ).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'New' })).not.toBeInTheDocument();
    expect(Object.fromEntries(asked[0].searchParams)).toEqual({
      accountId: 'us-1',
      campaignType: 'sponsoredBrands',
    });
  });

  it('offers Sponsored Display targets of its own kinds', async () => {
    const asked = serveEmpty();
    const user = userEvent.setup();
    renderWorkbench(`/sd?${SCOPE}&view=targeting`, [
      'ads:campaign:read',
      'ads:product-target:create',
      'ads:product-target:manage',
    ]);
    expect(await screen.findByText('No product targets', {}, LOADED)).toBeInTheDocument();
    expect(Object.fromEntries(asked[0].searchParams)).toEqual({
      accountId: 'us-1',
      campaignType: 'sponsoredDisplay',
      isNegative: 'false',
    });
    await user.click(screen.getByRole('button', { name: 'New' }));
    const dialog = await screen.findByRole('dialog');
    await user.click(within(dialog).getByRole('combobox', { name: /Kind/ }));
    expect((await screen.findAllByRole('option')).map((option) => option.textContent)).toEqual([
      'ASIN',
      'Category',
      'Content category',
    ]);
    expect(within(dialog).getByText('ASIN / category ID *')).toBeInTheDocument();
  });
});
