import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../api';
import { demoAccountHandlers } from '../../../testing/handlers/accounts';
import { campaignService } from '../../../testing/handlers/campaigns';
import { adGroup, childCreationService } from '../../../testing/handlers/child_creation';
import { server } from '../../../testing/msw_server';
import { LOADED, renderWorkbench } from './render_workbench';

const SCOPE = 'adAccountId=us-1&from=2026-01-01&to=2026-01-07';
const RIGHTS = [
  'ads:campaign:read',
  'ads:campaign:manage',
  'ads:campaign:delete',
  'ads:ad-group:manage',
  'ads:ad-group:delete',
  'ads:ad:manage',
  'ads:ad:delete',
];

interface Sent {
  method: string;
  path: string;
  body: unknown;
}

function serveRows(extra: ReturnType<typeof http.get>[] = []) {
  const sent: Sent[] = [];
  const recordChange = async ({ request }: { request: Request }) => {
    const url = new URL(request.url);
    const text = await request.text();
    sent.push({
      method: request.method,
      path: url.pathname.replace('/api/v1', ''),
      body: text ? (JSON.parse(text) as unknown) : undefined,
    });
    return HttpResponse.json({});
  };
  server.use(
    ...demoAccountHandlers(),
    ...campaignService([]).handlers,
    ...childCreationService({ groups: [adGroup({ id: 'agp/1?#', name: 'Core/group' })] }).handlers,
    ...extra,
    http.patch(`${API_BASE}/ads/:resource/:id`, recordChange),
    http.delete(`${API_BASE}/ads/:resource/:id`, recordChange),
  );
  return sent;
}

describe('child row actions', () => {
  // The id holds "/", "?" and "#": it must stay one path segment.
  it('pauses and archives an ad group through its dialogs', async () => {
    const sent = serveRows();
    const user = userEvent.setup();
    renderWorkbench(`/sp?${SCOPE}&view=adgroups`, RIGHTS);
    const table = await screen.findByRole('table', {}, LOADED);
    await user.click(await within(table).findByRole('button', { name: 'Pause' }, LOADED));
    let dialog = await screen.findByRole('dialog', { name: 'Confirm pause' });
    expect(within(dialog).getByText('Core/group')).toBeInTheDocument();
    expect(
      within(dialog).getByText('This object will stop serving after pausing.'),
    ).toBeInTheDocument();
    await user.click(within(dialog).getByRole('button', { name: 'Confirm' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());

    await user.click(within(table).getByRole('button', { name: 'Archive' }));
    dialog = await screen.findByRole('dialog', { name: 'Confirm archive' });
    expect(
      within(dialog).getByText('Archived objects cannot be enabled again. Archive this object?'),
    ).toBeInTheDocument();
    await user.click(within(dialog).getByRole('button', { name: 'Confirm' }));
    await waitFor(() => expect(sent).toHaveLength(2));
    expect(sent).toEqual([
      { method: 'PATCH', path: '/ads/ad-groups/agp%2F1%3F%23', body: { state: 'paused' } },
      { method: 'DELETE', path: '/ads/ad-groups/agp%2F1%3F%23', body: undefined },
    ]);
  });

  it.each([
    [
      'a name of 257 characters',
      'n'.repeat(257),
      '1',
      'Enter an ad group name of 1–256 characters.',
    ],
    ['a bid of 0', 'Core', '0', 'Enter a valid bid greater than zero.'],
  ])('refuses %s and sends nothing', async (_case, name, bid, message) => {
    const sent = serveRows();
    const user = userEvent.setup();
    renderWorkbench(`/sp?${SCOPE}&view=adgroups`, RIGHTS);
    const table = await screen.findByRole('table', {}, LOADED);
    await user.click(await within(table).findByRole('button', { name: 'Edit' }, LOADED));
    const dialog = await screen.findByRole('dialog', { name: 'Edit object' });
    const nameField = within(dialog).getByRole('textbox', { name: 'Ad group name' });
    await user.clear(nameField);
    await user.click(nameField);
    await user.paste(name);
    const bidField = within(dialog).getByRole('textbox', { name: 'Default bid' });
    await user.clear(bidField);
    await user.type(bidField, bid);
    await user.click(within(dialog).getByRole('button', { name: 'Confirm' }));
    expect(await within(dialog).findByText(message)).toBeInTheDocument();
    expect(sent).toEqual([]);
  });

  it('offers Sponsored Brands negative keywords Archive only, and their ads no action', async () => {
    serveRows([
      http.get(`${API_BASE}/ads/keywords`, () =>
        HttpResponse.json([
          {
            id: 'kwd-9',
            keywordText: 'free towels',
            matchType: 'exact_negative',
            state: 'enabled',
            isNegative: true,
          },
        ]),
      ),
      http.get(`${API_BASE}/ads/product-ads`, () =>
        HttpResponse.json([{ id: 'pad-1', asin: 'B000000001', state: 'enabled' }]),
      ),
    ]);
    const first = renderWorkbench(`/sb?${SCOPE}&view=negative`, RIGHTS);
    const table = await screen.findByRole('table', {}, LOADED);
    await within(table).findByText('free towels', {}, LOADED);
    expect(within(table).getByRole('button', { name: 'Archive' })).toBeInTheDocument();
    expect(within(table).queryByRole('button', { name: 'Pause' })).not.toBeInTheDocument();
    first.unmount();

    renderWorkbench(`/sb?${SCOPE}&view=creatives`, RIGHTS);
    expect(
      await screen.findByText(
        'Manage Sponsored Brands ads through creative management',
        {},
        LOADED,
      ),
    ).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Archive' })).not.toBeInTheDocument();
  });
});
