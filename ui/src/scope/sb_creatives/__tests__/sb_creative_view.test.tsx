import { Notifications, notifications } from '@mantine/notifications';
import { screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { afterEach, describe, expect, it } from 'vitest';
import { API_BASE } from '../../../api';
import { STORAGE_KEYS } from '../../../auth';
import { server } from '../../../testing/msw_server';
import { renderWithProviders } from '../../../testing/render';
import { makeRecord } from '../../../testing/tokens';
import { AdsScopeContext, type AdsScopeValue } from '../../ads_scope_context';
import { SbCreativeView } from '../sb_creatives_view';

const LOADED = { timeout: 8000 };

const SCOPE = {
  scope: { adAccountId: 'acct-1', profileId: 'p1', timezone: 'UTC' },
  isScopeReady: true,
  scopedQueryKey: (parts: string | readonly unknown[]) => ['ads', 'test', parts],
} as unknown as AdsScopeValue;

const version = (n: number, fields: Record<string, unknown> = {}) => ({
  adId: 'ad-1',
  creativeId: 'cr-1',
  creativeVersion: String(n),
  creativeStatus: 'PUBLISHED',
  lastUpdateTime: '2026-12-01T10:00:00Z',
  creativeProperties: { headline: `Headline ${n}`, brandName: 'Tavrin', asins: ['B000000001'] },
  ...fields,
});

/** Serves one ad; `pages` answers each token (absent = first page). Records what was sent. */
function serve(pages: Record<string, unknown>) {
  const sent: { path: string; body: unknown }[] = [];
  server.use(
    http.get(`${API_BASE}/ads/creatives/sb-ads`, () =>
      HttpResponse.json([{ adId: 'ad-1', name: 'SB - Sheets' }]),
    ),
    http.post(`${API_BASE}/ads/creatives/list-amazon`, async ({ request }) => {
      const body = (await request.json()) as { nextToken?: string };
      sent.push({ path: 'list', body });
      return HttpResponse.json(pages[body.nextToken ?? 'first'] ?? { creatives: [] });
    }),
    http.post(`${API_BASE}/ads/creatives/:kind`, async ({ request, params }) => {
      sent.push({ path: String(params.kind), body: await request.json() });
      return HttpResponse.json({ creativeId: 'cr-2', creativeVersion: '1' }, { status: 201 });
    }),
  );
  return sent;
}

async function openView(scopes = ['ads:creative:read', 'ads:creative:create']) {
  sessionStorage.setItem(STORAGE_KEYS.tokens, JSON.stringify(makeRecord({ scopes })));
  const user = userEvent.setup();
  renderWithProviders(
    <AdsScopeContext.Provider value={SCOPE}>
      <Notifications />
      <SbCreativeView embedded />
    </AdsScopeContext.Provider>,
    { language: 'en-US' },
  );
  expect(
    screen.getByText('Select an ad account, marketplace and linked ad to view creative versions.'),
  ).toBeInTheDocument();
  await user.click(await screen.findByRole('combobox', { name: 'Linked Sponsored Brands ad' }));
  await user.click(await screen.findByRole('option', { name: 'SB - Sheets' }, LOADED));
  return user;
}

afterEach(() => {
  notifications.clean();
  sessionStorage.clear();
});

describe('SB creative view', () => {
  it('lists the versions of a type with their review, and pages only to new tokens', async () => {
    const sent = serve({
      first: {
        creatives: [
          version(2),
          version(1, { creativeStatus: 'REJECTED_BY_MODERATION', moderationStatus: 'rejected' }),
        ],
        nextToken: 'o2',
      },
      o2: { creatives: [version(0)], nextToken: 'o2' },
    });
    const user = await openView();
    const table = await screen.findByRole('table', { name: 'Brand Video list' }, LOADED);
    expect(sent[0].body).toEqual({
      accountId: 'acct-1',
      adId: 'ad-1',
      creativeTypeFilter: { include: ['brandVideo'] },
      maxResults: 100,
    });
    const rejected = within(table).getAllByRole('row')[2];
    const review = within(rejected).getAllByText('Rejected')[1];
    expect(review).toHaveAttribute('data-tone', 'danger');
    expect(within(table).getByText('Headline 2')).toBeInTheDocument();

    const next = screen.getByRole('button', { name: 'Next' });
    await user.click(next);
    expect(await screen.findByText('Headline 0', {}, LOADED)).toBeInTheDocument();
    // The answer's token is the one just used: there is nowhere new to go.
    expect(screen.getByRole('button', { name: 'Next' })).toBeDisabled();
    await user.click(screen.getByRole('button', { name: 'Previous' }));
    expect(await screen.findByText('Headline 2', {}, LOADED)).toBeInTheDocument();
  });

  it('creates a product collection from a version only with exactly three ASINs', async () => {
    const sent = serve({ first: { creatives: [] } });
    const user = await openView();
    await user.click(await screen.findByRole('tab', { name: 'Product Collection' }));
    expect(
      await screen.findByText(
        'No Product Collection creatives. Select Create to add one.',
        {},
        LOADED,
      ),
    ).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Create Product Collection' }));
    const dialog = await screen.findByRole('dialog', {
      name: 'Create product collection creative',
    });
    await user.type(within(dialog).getByRole('textbox', { name: /^Brand name/ }), 'Tavrin');
    await user.type(
      within(dialog).getByRole('textbox', { name: /^Brand logo asset ID/ }),
      'logo-1',
    );
    const asin = within(dialog).getByRole('textbox', { name: 'Add ASIN' });
    await user.type(asin, 'b0abc00001{Enter}');
    expect(within(dialog).getAllByText('B0ABC00001').length).toBeGreaterThan(0);
    await user.type(asin, 'B0ABC00001{Enter}');
    expect(await screen.findByText('ASIN already exists')).toBeInTheDocument();
    // A refused entry stays in the field for correction.
    expect(asin).toHaveValue('B0ABC00001');
    await user.clear(asin);

    await user.click(within(dialog).getByRole('button', { name: 'Create' }));
    expect(
      await screen.findByText('A product collection needs exactly 3 ASINs'),
    ).toBeInTheDocument();
    expect(sent.filter((s) => s.path !== 'list')).toEqual([]);

    await user.type(asin, 'B0ABC00002{Enter}');
    await user.type(asin, 'B0ABC00003{Enter}');
    await user.click(within(dialog).getByRole('button', { name: 'Create' }));
    expect(await screen.findByText('Created successfully', {}, LOADED)).toBeInTheDocument();
    expect(sent.find((s) => s.path === 'product-collection')?.body).toEqual({
      accountId: 'acct-1',
      adId: 'ad-1',
      brandName: 'Tavrin',
      brandLogoAssetID: 'logo-1',
      asins: ['B0ABC00001', 'B0ABC00002', 'B0ABC00003'],
    });
  });

  it('offers no creation without the create permission', async () => {
    serve({ first: { creatives: [version(1)] } });
    await openView(['ads:creative:read']);
    await screen.findByRole('table', { name: 'Brand Video list' }, LOADED);
    expect(screen.getByRole('button', { name: 'Create Brand Video' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Create from this version' })).toBeDisabled();
  });
});
