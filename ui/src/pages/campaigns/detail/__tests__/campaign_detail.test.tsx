import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { notifications } from '@mantine/notifications';
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../../api';
import { demoAccountHandlers } from '../../../../testing/handlers/accounts';
import { server } from '../../../../testing/msw_server';
import { renderScopedPage } from '../../../../testing/scoped_page';
import CampaignDetailPage from '../campaign_detail_page';
import { fetchGroupPerformance, REPORT_PAGE_SIZE } from '../detail_client';
import { groupSums, ratioOf, targetCounts } from '../detail_figures';

const LOADED = { timeout: 8000 };
const SCOPE = {
  adAccountId: 'us-1',
  attributionWindow: '7d' as const,
  from: '2026-01-01',
  to: '2026-01-07',
};
const MANAGER = ['ads:campaign:read', 'ads:campaign:manage'];

const campaign = (fields: Record<string, unknown> = {}) => ({
  id: 'cmp-1',
  campaignName: 'Towels exact',
  status: 'enabled',
  budgetAmount: 25,
  updatedAt: 'v1',
  adAccountId: 'us-1',
  campaignType: 'sponsoredProducts',
  metrics: {
    spend: 12.5,
    sales: 50,
    orders: 3,
    impressions: 1000,
    clicks: 10,
    ctr: 0.01,
    acos: 0.25,
    roas: 4,
  },
  ...fields,
});

function serveCampaign(record: Record<string, unknown>, patchAnswer: Record<string, unknown> = {}) {
  const patches: unknown[] = [];
  server.use(
    ...demoAccountHandlers(),
    http.get(`${API_BASE}/ads/campaigns/:id`, () => HttpResponse.json(record)),
    http.get(`${API_BASE}/ads/campaigns/:id/chart`, () => HttpResponse.json([])),
    http.get(`${API_BASE}/ads/ad-groups`, () => HttpResponse.json([])),
    http.get(`${API_BASE}/ads/reports`, () => HttpResponse.json([])),
    http.patch(`${API_BASE}/ads/campaigns/:id`, async ({ request }) => {
      patches.push(await request.json());
      return HttpResponse.json({ ...record, ...patchAnswer });
    }),
  );
  return patches;
}

const renderDetail = (entry: string, scopes: string[] = MANAGER) =>
  renderScopedPage(
    ['sp', 'sb', 'sd'].map((code) => ({
      path: `/${code}/campaigns/:id`,
      element: <CampaignDetailPage />,
    })),
    entry,
    scopes,
  );

afterEach(() => {
  notifications.clean();
});

describe('ad-group sums', () => {
  const group = { id: 'adg-1', amazonAdGroupId: 'amz-1' };
  it.each([
    [
      'every row has figures',
      [
        { dimension: 'adg-1', spend: 2, sales: 8 },
        { dimension: 'amz-1', spend: 3, sales: 2 },
      ],
      { spend: 5, sales: 10, acos: 0.5 },
    ],
    [
      'one row lacks spend',
      [
        { dimension: 'adg-1', spend: 2, sales: 8 },
        { dimension: 'adg-1', sales: 2 },
      ],
      { spend: null, sales: 10, acos: null },
    ],
    [
      'no rows of the group',
      [{ dimension: 'adg-9', spend: 2, sales: 8 }],
      { spend: null, sales: null, acos: null },
    ],
    [
      'sales of zero',
      [{ dimension: 'adg-1', spend: 2, sales: 0 }],
      { spend: 2, sales: 0, acos: null },
    ],
  ])('%s', (_, rows, expected) => {
    expect(groupSums(group, rows)).toEqual(expected);
  });

  it('counts positive, non-archived targets per group', () => {
    const counts = targetCounts([
      { adGroupId: 'adg-1', isNegative: false, state: 'enabled' },
      { adGroupId: 'adg-1', isNegative: false, state: 'ARCHIVED' },
      { adGroupId: 'adg-1', isNegative: true, state: 'enabled' },
      { adGroupId: 'adg-2', isNegative: false, state: 'paused' },
    ]);
    expect([...counts]).toEqual([
      ['adg-1', 1],
      ['adg-2', 1],
    ]);
  });

  it('has no ratio without a divisor above zero', () => {
    expect(ratioOf(5, 0)).toBeNull();
    expect(ratioOf(null, 3)).toBeNull();
    expect(ratioOf(6, 3)).toBe(2);
  });
});

describe('group performance paging', () => {
  const rows = (count: number) =>
    Array.from({ length: count }, (_, i) => ({ dimension: `adg-${i}`, spend: 1 }));

  it('asks for the next page after a full one and stops at a short one', async () => {
    const offsets: string[] = [];
    server.use(
      http.get(`${API_BASE}/ads/reports`, ({ request }) => {
        const offset = new URL(request.url).searchParams.get('offset') ?? '';
        offsets.push(offset);
        return HttpResponse.json(rows(offset === '0' ? REPORT_PAGE_SIZE : 5));
      }),
    );
    const read = await fetchGroupPerformance('cmp-1', 'sp', SCOPE);
    expect(offsets).toEqual(['0', '1000']);
    expect(read).toHaveLength(REPORT_PAGE_SIZE + 5);
  });

  it('fails when every page up to the limit is full', async () => {
    server.use(
      http.get(`${API_BASE}/ads/reports`, () => HttpResponse.json(rows(REPORT_PAGE_SIZE))),
    );
    await expect(fetchGroupPerformance('cmp-1', 'sp', SCOPE)).rejects.toThrow(
      'Report pagination limit exceeded',
    );
  });
});

describe('campaign detail page', () => {
  const entry = '/sp/campaigns/cmp-1?adAccountId=us-1&from=2026-01-01&to=2026-01-07';

  it('shows a dash for the average CPC of a campaign without clicks', async () => {
    serveCampaign(campaign({ metrics: { spend: 4, clicks: 0, impressions: 10 } }));
    renderDetail(entry);
    expect(
      await screen.findByRole('heading', { name: 'Towels exact' }, LOADED),
    ).toBeInTheDocument();
    expect(screen.getByText('Average CPC: —')).toBeInTheDocument();
  });

  it('treats a campaign of another ad account as a failure', async () => {
    serveCampaign(campaign({ adAccountId: 'de-1' }));
    renderDetail(entry);
    expect(
      await screen.findByText(/could not be loaded or belongs to another shop/, undefined, LOADED),
    ).toBeInTheDocument();
    expect(screen.queryByRole('heading', { name: 'Towels exact' })).not.toBeInTheDocument();
  });

  it('offers enabling for a paused campaign and nothing for an archived one', async () => {
    serveCampaign(campaign({ status: 'paused' }));
    const paused = renderDetail(entry);
    expect(await screen.findByRole('button', { name: 'Enable campaign' }, LOADED)).toBeEnabled();
    paused.unmount();
    serveCampaign(campaign({ status: 'archived' }));
    renderDetail(entry);
    expect(await screen.findByRole('button', { name: 'Pause campaign' }, LOADED)).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Edit' })).toBeDisabled();
  });

  it('refuses a budget of 0 and says when only the local copy changed', async () => {
    const patches = serveCampaign(campaign(), { pushedFields: [] });
    const user = userEvent.setup();
    renderDetail(entry);
    await user.click(await screen.findByRole('button', { name: 'Edit' }, LOADED));
    const dialog = await screen.findByRole('dialog');
    const budget = within(dialog).getByRole('textbox', { name: /Daily budget/ });
    const save = within(dialog).getByRole('button', { name: 'Save' });
    await user.clear(budget);
    await user.type(budget, '0');
    expect(save).toBeDisabled();
    await user.clear(budget);
    await user.type(budget, '30.5');
    await user.click(save);
    expect(await screen.findByText('Only the local draft was updated')).toBeInTheDocument();
    expect(patches).toEqual([{ campaignName: 'Towels exact', budgetAmount: 30.5 }]);
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
  });

  it('lists ad groups with their sums, searchable and sorted by the shown spend', async () => {
    serveCampaign(campaign());
    server.use(
      http.get(`${API_BASE}/ads/ad-groups`, () =>
        HttpResponse.json([
          { id: 'adg-1', name: 'Towels', state: 'enabled', defaultBid: 0.5 },
          { id: 'adg-2', name: 'Sheets', state: 'paused', defaultBid: 0.7 },
          { id: 'adg-3', name: 'Mats', state: 'enabled', defaultBid: 0.4 },
        ]),
      ),
      http.get(`${API_BASE}/ads/reports`, () =>
        HttpResponse.json([
          { dimension: 'adg-1', spend: 3, sales: 12 },
          { dimension: 'adg-2', spend: 9, sales: 0 },
          { dimension: 'adg-3', sales: 4 },
        ]),
      ),
    );
    const user = userEvent.setup();
    renderDetail(entry);
    const table = await screen.findByRole('table', { name: 'Ad Groups' }, LOADED);
    const names = () =>
      within(table)
        .getAllByRole('row')
        .slice(1)
        .map((row) => within(row).getAllByRole('cell')[0].textContent);
    await waitFor(() => expect(within(table).getByText('25.00%')).toBeInTheDocument());
    // A group without spend in its report row shows dashes for spend and ACoS.
    const mats = within(table).getByRole('cell', { name: 'Mats' }).closest('tr') as HTMLElement;
    expect(mats.textContent).toMatch(/4\.00/);
    expect(within(mats).getAllByText('—').length).toBeGreaterThanOrEqual(2);

    await user.click(within(table).getByRole('button', { name: /Spend/ }));
    await user.click(within(table).getByRole('button', { name: /Spend/ }));
    expect(names()).toEqual(['Sheets', 'Towels', 'Mats']);

    await user.type(screen.getByRole('textbox', { name: 'Search' }), 'she');
    await waitFor(() => expect(names()).toEqual(['Sheets']));
  });

  it('shows a failed product list with Retry, then its rows, sortable and searchable', async () => {
    serveCampaign(campaign());
    let calls = 0;
    server.use(
      http.get(`${API_BASE}/ads/product-ads`, () => {
        calls += 1;
        if (calls === 1) return HttpResponse.json({ message: 'down' }, { status: 503 });
        return HttpResponse.json([
          { id: 'pa-1', sku: 'TOWEL-L', asin: 'B0TOWEL', adGroupId: 'adg-1', state: 'enabled' },
          { id: 'pa-2', sku: 'MAT-S', asin: 'B0MAT', adGroupId: 'adg-2' },
        ]);
      }),
    );
    const user = userEvent.setup();
    renderDetail(entry);
    await user.click(await screen.findByRole('tab', { name: 'Products' }, LOADED));
    expect(await screen.findByText('Could not load data', undefined, LOADED)).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Retry' }));
    const table = await screen.findByRole('table', { name: 'Products' }, LOADED);
    const skus = () =>
      within(table)
        .getAllByRole('row')
        .slice(1)
        .map((row) => within(row).getAllByRole('cell')[0].textContent);
    expect(skus()).toEqual(['TOWEL-L', 'MAT-S']);
    // An absent state reads as a dash, not as an empty cell.
    const mat = within(table).getByRole('cell', { name: 'MAT-S' }).closest('tr') as HTMLElement;
    expect(within(mat).getByText('—')).toBeInTheDocument();

    await user.click(within(table).getByRole('button', { name: /SKU/ }));
    expect(skus()).toEqual(['MAT-S', 'TOWEL-L']);
    await user.type(screen.getByRole('textbox', { name: 'Search' }), 'b0tow');
    await waitFor(() => expect(skus()).toEqual(['TOWEL-L']));
  });

  it('lists only this campaign’s negative keywords and says when there are none', async () => {
    serveCampaign(campaign());
    const asked: URL[] = [];
    server.use(
      http.get(`${API_BASE}/ads/keywords`, ({ request }) => {
        asked.push(new URL(request.url));
        return HttpResponse.json([
          { id: 'k1', campaignId: 'cmp-1', keywordText: 'cheap towels', matchType: 'exact' },
          { id: 'k2', campaignId: 'cmp-9', keywordText: 'other campaign', matchType: 'broad' },
        ]);
      }),
      http.get(`${API_BASE}/ads/product-targets`, () => HttpResponse.json([])),
    );
    const user = userEvent.setup();
    renderDetail(entry);
    await user.click(await screen.findByRole('tab', { name: 'Negative targets' }, LOADED));
    const table = await screen.findByRole('table', { name: 'Negative targets' }, LOADED);
    expect(within(table).getByRole('cell', { name: 'cheap towels' })).toBeInTheDocument();
    expect(within(table).queryByText('other campaign')).not.toBeInTheDocument();
    expect(asked[0].searchParams.get('isNegative')).toBe('true');

    await user.click(screen.getByRole('radio', { name: 'Product targeting' }));
    expect(
      await screen.findByText('No matching records for this campaign', undefined, LOADED),
    ).toBeInTheDocument();
  });

  it('lists the rules covering the campaign with their switch in words', async () => {
    serveCampaign(campaign());
    server.use(
      http.get(`${API_BASE}/ads/automation-rules`, () =>
        HttpResponse.json([
          { id: 1, ruleName: 'Cap spend', scopeKind: 'campaign', isEnabled: true },
          { id: 2, ruleName: 'Other', isEnabled: true, scopeFilter: { campaignId: 'cmp-9' } },
          {
            id: 3,
            ruleName: 'Night pause',
            isEnabled: false,
            scopeFilter: { campaignIds: ['cmp-1'] },
          },
        ]),
      ),
    );
    const user = userEvent.setup();
    renderDetail(entry);
    await user.click(await screen.findByRole('tab', { name: 'Rules' }, LOADED));
    const table = await screen.findByRole('table', { name: 'Rules' }, LOADED);
    const rows = within(table)
      .getAllByRole('row')
      .slice(1)
      .map((row) =>
        within(row)
          .getAllByRole('cell')
          .slice(0, 3)
          .map((cell) => cell.textContent),
      );
    expect(rows).toEqual([
      ['Cap spend', 'campaign', 'Enable'],
      ['Night pause', '—', 'Disabled'],
    ]);
  });

  it('lists product targets without a keyword switch for a Sponsored Display campaign', async () => {
    serveCampaign(campaign({ campaignType: 'sponsoredDisplay' }));
    const asked: URL[] = [];
    server.use(
      http.get(`${API_BASE}/ads/product-targets`, ({ request }) => {
        asked.push(new URL(request.url));
        return HttpResponse.json([
          {
            id: 't1',
            targetKind: 'asin',
            targetValue: 'B000TEST01',
            adGroupId: 'adg-1',
            bid: 0.7,
            state: 'enabled',
          },
        ]);
      }),
    );
    const user = userEvent.setup();
    renderDetail('/sd/campaigns/cmp-1?adAccountId=us-1&from=2026-01-01&to=2026-01-07');
    await user.click(await screen.findByRole('tab', { name: 'Targets' }, LOADED));
    expect(await screen.findByRole('cell', { name: 'B000TEST01' }, LOADED)).toBeInTheDocument();
    expect(screen.queryByRole('radiogroup', { name: 'Target' })).not.toBeInTheDocument();
    expect(asked[0].searchParams.get('campaignId')).toBe('cmp-1');
    expect(asked[0].searchParams.get('isNegative')).toBe('false');
  });
});
