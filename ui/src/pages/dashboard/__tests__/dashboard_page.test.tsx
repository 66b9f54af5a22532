import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../api';
import { demoAccountHandlers } from '../../../testing/handlers/accounts';
import { server } from '../../../testing/msw_server';
import { renderScopedPage } from '../../../testing/scoped_page';
import DashboardPage from '../dashboard_page';

const LOADED = { timeout: 8000 };
const READER = ['ads:campaign:read', 'ads:report:read'];

const summary = (spend: number, days: string[], sales: number | null = spend * 4) => ({
  impressions: 2000,
  clicks: 40,
  spend,
  sales,
  orders: sales === null ? null : 4,
  timeSeries: days.map((date) => ({
    date,
    impressions: 2000 / days.length,
    clicks: 40 / days.length,
    spend: spend / days.length,
    sales: sales === null ? null : sales / days.length,
    orders: sales === null ? null : 4 / days.length,
  })),
  topCampaigns: [] as Record<string, unknown>[],
});

const overviewAccount = (
  id: string,
  currency: string | null,
  figures: ReturnType<typeof summary>,
) => ({
  accountId: id,
  accountName: `Shop ${id}`,
  profileId: `p-${id}`,
  currency,
  timezone: 'America/Los_Angeles',
  summary: figures,
});

function renderDashboard(entry: string, scopes: string[] = READER) {
  // The workspace does not remount the dashboard on a scope change: it follows its own filters.
  return renderScopedPage(
    [{ path: '/dashboard', element: <DashboardPage />, scoped: false }],
    entry,
    scopes,
  );
}

const tileValue = (section: HTMLElement, metric: string) =>
  section.querySelector(`[data-metric="${metric}"] [data-value]`)?.textContent;

describe('performance view', () => {
  it('groups two USD accounts and keeps one without currency apart', async () => {
    const requests: URL[] = [];
    server.use(
      ...demoAccountHandlers(),
      http.get(`${API_BASE}/ads/reports/overview`, ({ request }) => {
        requests.push(new URL(request.url));
        return HttpResponse.json({
          accounts: [
            overviewAccount('a', 'USD', summary(100, ['2026-11-01', '2026-11-02'])),
            overviewAccount('b', null, summary(30, ['2026-11-01'])),
            overviewAccount('c', 'USD', summary(50, [])),
          ],
        });
      }),
    );
    const { container } = renderDashboard('/dashboard?from=2026-11-01&to=2026-11-07');
    await waitFor(
      () => expect(container.querySelectorAll('[data-currency-group]')).toHaveLength(2),
      LOADED,
    );
    expect(requests[0].searchParams.get('attributionWindow')).toBe('14d');
    const usd = container.querySelector<HTMLElement>('[data-currency-group="USD"]')!;
    const unknown = container.querySelector<HTMLElement>('[data-currency-group="unknown:b"]')!;
    expect(tileValue(usd, 'spend')).toBe('$150.00');
    // Account c returned no report rows: the group is incomplete.
    expect(tileValue(usd, 'cpc')).toBe('—');
    expect(tileValue(usd, 'cvr')).toBe('—');
    expect(within(usd).getByText(/No report rows were returned for Shop c/)).toBeVisible();
    expect(within(unknown).getByText('Unknown currency')).toBeVisible();
    expect(tileValue(unknown, 'spend')).toBe('30.00 · —');
    expect(tileValue(unknown, 'cpc')).toBe('0.75 · —');
  });

  it('draws the trend with its value axis named by lens and each date in the tooltip', async () => {
    server.use(
      ...demoAccountHandlers(),
      http.get(`${API_BASE}/ads/reports/overview`, () =>
        HttpResponse.json({
          accounts: [overviewAccount('a', 'USD', summary(100, ['2026-11-01', '2026-11-02']))],
        }),
      ),
    );
    const user = userEvent.setup();
    renderDashboard('/dashboard?from=2026-11-01&to=2026-11-07');
    const trend = await screen.findByRole('img', { name: 'Spend & sales' }, LOADED);
    expect(trend.querySelector('[data-axis-name]')).toHaveTextContent('USD');
    expect([...trend.querySelectorAll('[data-category]')].map((t) => t.textContent)).toEqual([
      '11-01',
      '11-02',
    ]);
    fireEvent.focus(trend);
    const tooltip = screen.getByRole('tooltip');
    expect(tooltip).toHaveTextContent('11-01');
    expect(within(tooltip).getByText('Spend').nextSibling).toHaveTextContent('$50.00');

    await user.click(screen.getByText('Efficiency'));
    const efficiency = await screen.findByRole('img', { name: 'Efficiency' });
    expect(efficiency.querySelector('[data-axis-name]')).toHaveTextContent('%');
    fireEvent.focus(efficiency);
    expect(within(screen.getByRole('tooltip')).getByText('ACOS').nextSibling).toHaveTextContent(
      '25.00%',
    );
  });

  it('marks sales unavailable for a window without them', async () => {
    server.use(
      ...demoAccountHandlers(),
      http.get(`${API_BASE}/ads/reports/overview`, () =>
        HttpResponse.json({
          accounts: [
            overviewAccount('a', 'EUR', summary(100, ['2026-11-01'])),
            overviewAccount('b', 'EUR', summary(20, ['2026-11-01'], null)),
          ],
        }),
      ),
    );
    const { container } = renderDashboard('/dashboard');
    expect(await screen.findByText(/only 14-day click attribution/, {}, LOADED)).toBeVisible();
    const eur = container.querySelector<HTMLElement>('[data-currency-group="EUR"]')!;
    expect(tileValue(eur, 'sales')).toBe('—');
    expect(tileValue(eur, 'acos')).toBe('—');
    expect(tileValue(eur, 'roas')).toBe('—');
    expect(tileValue(eur, 'spend')).toBe('€120.00');
    expect(tileValue(eur, 'ctr')).toBe('2.00%');
  });

  it('sends no request for an invalid period', async () => {
    let asked = false;
    server.use(
      ...demoAccountHandlers(),
      http.get(`${API_BASE}/ads/reports/overview`, () => {
        asked = true;
        return HttpResponse.json({ accounts: [] });
      }),
    );
    renderDashboard('/dashboard?from=2026-11-30&to=2026-11-01');
    expect(
      await screen.findByText('Choose a valid date range and attribution window.', {}, LOADED),
    ).toBeVisible();
    expect(asked).toBe(false);
  });
});

describe('monitor view', () => {
  const todayAccount = (id: string, status: string, spend: number | null) => ({
    accountId: id,
    accountName: `Shop ${id}`,
    currency: 'USD',
    status,
    metrics:
      spend === null ? null : { spend, sales: spend * 3, orders: 2, clicks: 20, impressions: 400 },
    siteDate: '2026-12-13',
    timezone: 'Asia/Tokyo',
    lastImportedAt: '2026-12-13T05:00:00.000Z',
    receivedKinds: ['sp_campaigns'],
  });
  const budgetRow = (localId: string, deliveryIssue?: string) => ({
    localId,
    campaignName: `Campaign ${localId}`,
    adType: 'sp',
    budget: 5000,
    usagePercent: 41.26,
    evaluatedAt: '2026-12-13T05:07:00.000Z',
    freshness: 'fresh',
    ...(deliveryIssue ? { deliveryIssue } : {}),
  });

  it('shows partial totals, a delayed shop as awaiting data, and the issue queue in order', async () => {
    server.use(
      ...demoAccountHandlers(),
      http.get(`${API_BASE}/ads/monitoring/today`, () =>
        HttpResponse.json({
          accounts: [todayAccount('a', 'reported', 10), todayAccount('b', 'partial', 5)],
        }),
      ),
      http.get(`${API_BASE}/ads/monitoring/budgets`, () =>
        HttpResponse.json({
          accounts: [
            {
              accountId: 'a',
              shopName: 'Tokyo shop',
              currency: 'JPY',
              timezone: 'Asia/Tokyo',
              status: 'delayed',
              receivedAt: '2026-12-13T02:00:00.000Z',
              coverage: { sampled: 3, total: 3, fresh: 0 },
              rows: [
                budgetRow('r1', 'review'),
                budgetRow('c1', 'campaign_budget'),
                budgetRow('p1', 'paused'),
                budgetRow('pay', 'payment'),
              ],
            },
          ],
        }),
      ),
    );
    const { container } = renderDashboard('/dashboard?view=monitor');
    const caption = await screen.findByText(/2 \/ 2 shops have reported data/, {}, LOADED);
    expect(caption).toHaveTextContent('Partial totals; efficiency metrics await complete coverage');
    const group = container.querySelector<HTMLElement>('[data-today-group="USD"]')!;
    expect(tileValue(group, 'spend')).toBe('15.00 USD');
    expect(tileValue(group, 'acos')).toBe('—');
    expect(tileValue(group, 'cpc')).toBe('—');
    expect(
      [...container.querySelectorAll('[data-issue-row]')].map((row) =>
        row.getAttribute('data-issue-row'),
      ),
    ).toEqual(['payment', 'campaign_budget', 'review']);
    const shopRow = container.querySelector<HTMLElement>('[data-shop-row="a"]')!;
    expect(within(shopRow).getByText('Delayed')).toBeVisible();
    // Budget times are written in the shop's own zone.
    expect(within(shopRow).getByText('12-13 11:00')).toBeVisible();
    const evidence = container.querySelector<HTMLElement>('[data-evidence-row="c1"]')!;
    expect(within(evidence).getByText('12-13 14:07')).toBeVisible();
    expect(within(evidence).getByText('41.3%')).toBeVisible();

    await userEvent.click(within(evidence).getByRole('button', { name: 'Campaign c1' }));
    const drawer = await screen.findByRole('dialog', {}, LOADED);
    expect(within(drawer).getByText('Campaign out of budget')).toBeVisible();
  });

  it('shows a shop that has not reported today as awaiting data, not zero', async () => {
    server.use(
      ...demoAccountHandlers(),
      http.get(`${API_BASE}/ads/monitoring/today`, () =>
        HttpResponse.json({ accounts: [todayAccount('a', 'pending', null)] }),
      ),
      http.get(`${API_BASE}/ads/monitoring/budgets`, () => HttpResponse.json({ accounts: [] })),
    );
    const { container } = renderDashboard('/dashboard?view=monitor');
    await screen.findByText(/0 \/ 1 shops have reported data/, {}, LOADED);
    const group = container.querySelector<HTMLElement>('[data-today-group="USD"]')!;
    expect(tileValue(group, 'spend')).toBe('Awaiting data');
    expect(tileValue(group, 'clicks')).toBe('Awaiting data');
  });
});

describe('AI analysis dialog', () => {
  it('analyses the chosen focus campaign in its own account with the dashboard period', async () => {
    const analysed: unknown[] = [];
    const campaign = (campaignId: string, campaignName: string, spend: number) => ({
      campaignId,
      campaignName,
      spend,
      sales: 0,
      clicks: 12,
    });
    server.use(
      ...demoAccountHandlers(),
      http.get(`${API_BASE}/ads/reports/overview`, () =>
        HttpResponse.json({
          accounts: [
            overviewAccount('a', 'USD', {
              ...summary(100, ['2026-11-01']),
              topCampaigns: [campaign('cmp-1', 'Towels', 60), campaign('cmp-2', 'Sheets', 40)],
            }),
          ],
        }),
      ),
      http.get(`${API_BASE}/ads/insights/capabilities`, () =>
        HttpResponse.json({ scenarios: ['explain_performance'] }),
      ),
      http.post(`${API_BASE}/ads/insights`, async ({ request }) => {
        analysed.push(await request.json());
        return HttpResponse.json({ insightId: 'i-1', source: 'no-data' });
      }),
    );
    const user = userEvent.setup();
    renderDashboard('/dashboard?from=2026-11-01&to=2026-11-07&attributionWindow=7d', [
      ...READER,
      'platform:quellon:read',
    ]);
    await user.click(await screen.findByRole('button', { name: 'AI analysis' }, LOADED));
    const dialog = await screen.findByRole('dialog', { name: 'AI analysis' }, LOADED);
    expect(
      within(dialog).getByRole('combobox', { name: 'Choose a campaign to analyze' }),
    ).toHaveValue('Shop a · Towels');
    expect(within(dialog).getByText('AI Analysis · Towels')).toBeVisible();

    await user.click(
      within(dialog).getByRole('combobox', { name: 'Choose a campaign to analyze' }),
    );
    await user.click(await screen.findByRole('option', { name: 'Shop a · Sheets' }, LOADED));
    expect(await within(dialog).findByText('AI Analysis · Sheets', {}, LOADED)).toBeVisible();
    const analyze = within(dialog).getByRole('button', { name: 'Analyze this campaign' });
    await waitFor(() => expect(analyze).toBeEnabled(), LOADED);
    await user.click(analyze);
    await waitFor(() => expect(analysed).toHaveLength(1), LOADED);
    expect(analysed[0]).toEqual({
      scenario: 'explain_performance',
      campaignId: 'cmp-2',
      adAccountId: 'a',
      attributionWindow: '7d',
      from: '2026-11-01',
      to: '2026-11-07',
    });
  });
});
