import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../api';
import { demoAccountHandlers } from '../../../testing/handlers/accounts';
import { server } from '../../../testing/msw_server';
import { renderScopedPage } from '../../../testing/scoped_page';
import { InsightsPanel } from '../insights_panel';

const LOADED = { timeout: 8000 };
const READ = ['ads:campaign:read', 'platform:quellon:read'];
const MANAGE = [...READ, 'ads:campaign:manage'];
const NOW = new Date('2026-03-02T10:00:00Z');

const insight = (overrides: Record<string, unknown> = {}) => ({
  insightId: 'ins-1',
  expiresAt: new Date(Date.now() + 600_000).toISOString(),
  source: 'facts',
  dataQuality: 'sufficient',
  findings: [
    { summary: 'Spend rose while sales held', dataQuality: 'sufficient', limitations: [] },
    { summary: 'Clicks are few', dataQuality: 'limited', limitations: ['Only 9 days of data'] },
  ],
  evidence: [
    {
      id: 'ev-spend',
      label: 'Spend',
      value: 412.5,
      unit: 'USD',
      period: '2026-02-01 – 2026-02-28',
    },
  ],
  proposals: [
    {
      id: 'p-1',
      reason: 'Budget runs out by noon',
      action: { campaignId: 'c-1', amount: 60, currency: 'USD' },
      evidenceIds: ['ev-spend', 'ev-missing'],
    },
  ],
  usage: { totalTokens: 1200, costs: [{ amount: 0.00123456, currency: 'USD' }] },
  ...overrides,
});

const execution = (status: string) => ({
  executionId: 'exe-1',
  status,
  createdAt: NOW.toISOString(),
  preview: { before: { budgetAmount: 40 }, action: { amount: 60, currency: 'USD' } },
});

interface Service {
  scenarios?: string[];
  analysis?: () => Response;
  history?: () => unknown[];
}

/** The insight endpoints; records every request path and body the panel sent. */
function serve({
  scenarios = ['explain_performance', 'budget_candidates'],
  ...rest
}: Service = {}) {
  const sent: Array<{ path: string; body?: unknown }> = [];
  const record = async (request: Request) => {
    const url = new URL(request.url);
    const body = request.method === 'POST' ? await request.json() : undefined;
    const path = url.pathname.slice(url.pathname.indexOf('/ads/'));
    sent.push({ path: `${request.method} ${path}${url.search}`, body });
  };
  server.use(
    ...demoAccountHandlers(),
    http.get(`${API_BASE}/ads/insights/capabilities`, async ({ request }) => {
      await record(request);
      return HttpResponse.json({ scenarios });
    }),
    http.post(`${API_BASE}/ads/insights`, async ({ request }) => {
      await record(request);
      return rest.analysis ? rest.analysis() : HttpResponse.json(insight());
    }),
    http.post(`${API_BASE}/ads/action-previews`, async ({ request }) => {
      await record(request);
      return HttpResponse.json({
        previewId: 'pv-1',
        hash: 'h-abc',
        campaignName: 'Spring Launch',
        before: { budgetAmount: 40 },
        action: { amount: 60, currency: 'USD' },
        expiresAt: new Date(Date.now() + 300_000).toISOString(),
      });
    }),
    http.post(`${API_BASE}/ads/action-executions`, async ({ request }) => {
      await record(request);
      return HttpResponse.json({ executionId: 'exe-1', status: 'succeeded' });
    }),
    http.get(`${API_BASE}/ads/action-executions`, async ({ request }) => {
      await record(request);
      return HttpResponse.json(rest.history ? rest.history() : []);
    }),
  );
  const count = (prefix: string) => sent.filter((item) => item.path.startsWith(prefix)).length;
  return { sent, count };
}

const renderPanel = (scopes: string[], entry = '/ai?adAccountId=us-1') =>
  renderScopedPage(
    [
      {
        path: '/ai',
        element: <InsightsPanel campaignId="c-1" campaignName="Spring Launch" />,
      },
    ],
    entry,
    scopes,
  );

const analyzeButton = () =>
  screen.findByRole('button', { name: 'Analyze this campaign' }, LOADED).then(async (button) => {
    await waitFor(() => expect(button).toBeEnabled(), LOADED);
    return button;
  });

describe('insights panel', () => {
  afterEach(() => vi.useRealTimers());

  it.each([
    ['the platform read permission is missing', ['ads:campaign:read'], '/ai?adAccountId=us-1'],
    ['the ads read permission is missing', ['platform:quellon:read'], '/ai?adAccountId=us-1'],
    ['the scope has no ad account', READ, '/ai'],
  ])(
    'shows only the no-permission line and sends nothing when %s',
    async (_case, scopes, entry) => {
      const { sent } = serve();
      renderPanel(scopes, entry);
      expect(
        await screen.findByText('No ads read permission; AI analysis is unavailable.', {}, LOADED),
      ).toBeVisible();
      expect(screen.queryByRole('button')).not.toBeInTheDocument();
      expect(sent).toEqual([]);
    },
  );

  it('runs the explanation on the scope and shows numbered findings, evidence, proposals and usage', async () => {
    const { sent } = serve();
    const user = userEvent.setup();
    renderPanel(MANAGE);
    expect(
      await screen.findByText(
        'Click "Analyze this campaign" for a read-only performance explanation. No ad changes are executed.',
        {},
        LOADED,
      ),
    ).toBeVisible();
    await user.click(await analyzeButton());

    expect(await screen.findByText('1. Spend rose while sales held', {}, LOADED)).toBeVisible();
    expect(screen.getByText('2. Clicks are few')).toBeVisible();
    expect(screen.getByText('· Only 9 days of data')).toBeVisible();
    expect(screen.getByText('Limited data')).toBeVisible();
    expect(screen.getByText('Spend: 412.5 USD · 2026-02-01 – 2026-02-28')).toBeVisible();
    // An evidence id the list does not hold is shown as it is.
    expect(screen.getByText('Evidence: Spend: 412.5 USD · ev-missing')).toBeVisible();
    expect(screen.getByText('1200 tokens used')).toBeVisible();
    expect(screen.getByText('Estimated cost 0.00123456 USD')).toBeVisible();
    expect(screen.getByRole('button', { name: 'Re-analyze' })).toBeVisible();

    const request = sent.find((item) => item.path === 'POST /ads/insights');
    expect(request?.body).toMatchObject({
      scenario: 'explain_performance',
      campaignId: 'c-1',
      adAccountId: 'us-1',
      attributionWindow: '7d',
    });
  });

  it('hides the result at its expiry, and at once when it has already expired', async () => {
    vi.useFakeTimers({ toFake: ['Date', 'setTimeout', 'clearTimeout'], shouldAdvanceTime: true });
    vi.setSystemTime(NOW);
    let expiresAt = new Date(NOW.getTime() + 60_000).toISOString();
    serve({ analysis: () => HttpResponse.json(insight({ expiresAt })) });
    const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
    renderPanel(READ);
    await user.click(await analyzeButton());
    expect(await screen.findByText('1. Spend rose while sales held', {}, LOADED)).toBeVisible();

    await vi.advanceTimersByTimeAsync(61_000);
    expect(await screen.findByText('Analysis expired. Run it again.', {}, LOADED)).toBeVisible();
    expect(screen.queryByText('1. Spend rose while sales held')).not.toBeInTheDocument();

    expiresAt = new Date(Date.now() - 1_000).toISOString();
    await user.click(screen.getByRole('button', { name: 'Re-analyze' }));
    await waitFor(
      () => expect(screen.getByRole('button', { name: 'Re-analyze' })).toBeEnabled(),
      LOADED,
    );
    expect(screen.getByText('Analysis expired. Run it again.')).toBeVisible();
    expect(screen.queryByText('1. Spend rose while sales held')).not.toBeInTheDocument();
  });

  it.each([
    [
      'the message of the error body, with its usage',
      {
        message: 'Model quota exhausted',
        usage: { totalTokens: 12, costs: [{ amount: 0.5, currency: 'EUR' }] },
      },
      ['Model quota exhausted', '12 tokens used', 'Estimated cost 0.5 Cost currency unavailable'],
    ],
    [
      'the cost note alone when the usage has no cost list',
      { message: 'Upstream timed out', usage: { totalTokens: null, costs: 'n/a' } },
      ['Upstream timed out', 'Cost currency unavailable'],
    ],
  ])('on a failed analysis shows %s and drops the earlier result', async (_case, body, lines) => {
    let fail = false;
    serve({
      analysis: () =>
        fail ? HttpResponse.json(body, { status: 502 }) : HttpResponse.json(insight()),
    });
    const user = userEvent.setup();
    renderPanel(READ);
    await user.click(await analyzeButton());
    expect(await screen.findByText('1. Spend rose while sales held', {}, LOADED)).toBeVisible();
    fail = true;
    await user.click(screen.getByRole('button', { name: 'Re-analyze' }));

    const alert = await screen.findByRole('alert', {}, LOADED);
    expect(within(alert).getByText('AI analysis failed')).toBeVisible();
    for (const line of lines) expect(within(alert).getByText(line)).toBeVisible();
    expect(screen.queryByText('1. Spend rose while sales held')).not.toBeInTheDocument();
  });

  it.each([
    ['no-data', { source: 'no-data' }],
    ['insufficient', { dataQuality: 'insufficient' }],
  ])('shows only the insufficient-data line for a %s result', async (_case, overrides) => {
    serve({ analysis: () => HttpResponse.json(insight(overrides)) });
    const user = userEvent.setup();
    renderPanel(MANAGE);
    await user.click(await analyzeButton());
    expect(
      await screen.findByText('Insufficient data in this range for reliable analysis.', {}, LOADED),
    ).toBeVisible();
    expect(screen.queryByText(/Spend rose/)).not.toBeInTheDocument();
    expect(screen.queryByText('Budget candidate (review required)')).not.toBeInTheDocument();
  });

  it('says so when the capabilities cannot be read or no scenario is enabled', async () => {
    serve();
    server.use(
      http.get(`${API_BASE}/ads/insights/capabilities`, () =>
        HttpResponse.json({ message: 'down' }, { status: 503 }),
      ),
    );
    const { unmount } = renderPanel(READ);
    expect(
      await screen.findByText(
        'AI capabilities are unavailable. Please try again later.',
        {},
        LOADED,
      ),
    ).toBeVisible();
    expect(screen.getByRole('button', { name: 'Analyze this campaign' })).toBeDisabled();
    unmount();

    serve({ scenarios: [] });
    renderPanel(READ);
    expect(
      await screen.findByText(
        'AI analysis is disabled. History and read-only reconciliation remain available.',
        {},
        LOADED,
      ),
    ).toBeVisible();
    expect(screen.getByRole('button', { name: 'Analyze this campaign' })).toBeDisabled();
  });

  it('previews a proposal, executes it only once approved, and reads the history again', async () => {
    const { sent, count } = serve();
    const user = userEvent.setup();
    renderPanel(MANAGE);
    await user.click(
      await screen.findByRole('button', { name: 'Analyze budget candidates' }, LOADED),
    );
    await user.click(
      await screen.findByRole('button', { name: 'Read platform and preview' }, LOADED),
    );
    expect(
      await screen.findByText('Spring Launch: 40.00 USD → 60.00 USD', {}, LOADED),
    ).toBeVisible();
    const historyReads = count('GET /ads/action-executions');

    const execute = screen.getByRole('button', { name: 'Confirm budget change' });
    expect(execute).toBeDisabled();
    await user.click(
      screen.getByRole('checkbox', {
        name: 'I have reviewed the before and after budget and approve this change.',
      }),
    );
    await user.click(execute);
    expect(await screen.findByText('Platform confirmed · exe-1', {}, LOADED)).toBeVisible();
    expect(screen.queryByRole('button', { name: 'Confirm budget change' })).not.toBeInTheDocument();
    expect(
      screen.queryByRole('button', { name: 'Read platform and preview' }),
    ).not.toBeInTheDocument();

    expect(sent.find((item) => item.path === 'POST /ads/action-previews')?.body).toEqual({
      insightId: 'ins-1',
      proposalId: 'p-1',
    });
    expect(sent.find((item) => item.path === 'POST /ads/action-executions')?.body).toEqual({
      previewId: 'pv-1',
      hash: 'h-abc',
      confirmed: true,
    });
    await waitFor(() => expect(count('GET /ads/action-executions')).toBeGreaterThan(historyReads));
  });

  it('polls the history every 3 s while an item is pending and stops once none is', async () => {
    vi.useFakeTimers({
      toFake: ['Date', 'setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'],
      shouldAdvanceTime: true,
    });
    vi.setSystemTime(NOW);
    let status = 'pending';
    const { count } = serve({ history: () => [execution(status)] });
    renderPanel(MANAGE);
    expect(
      await screen.findByText('Processing or awaiting reconciliation', { exact: false }, LOADED),
    ).toBeVisible();
    const reads = () => count('GET /ads/action-executions?campaignId=c-1');
    expect(reads()).toBe(1);

    await vi.advanceTimersByTimeAsync(3_000);
    await waitFor(() => expect(reads()).toBe(2), LOADED);
    status = 'succeeded';
    await vi.advanceTimersByTimeAsync(3_000);
    await waitFor(() => expect(reads()).toBe(3), LOADED);
    expect(await screen.findByText(/Platform confirmed/, {}, LOADED)).toBeVisible();

    await vi.advanceTimersByTimeAsync(9_000);
    expect(reads()).toBe(3);
  });

  it('reconciles an unknown execution only after the read-only box is ticked', async () => {
    const reconciled: unknown[] = [];
    serve({ history: () => [execution(reconciled.length > 0 ? 'reconciled_match' : 'unknown')] });
    server.use(
      http.post(`${API_BASE}/ads/action-executions/:id/reconcile`, async ({ params, request }) => {
        reconciled.push({ id: params.id, body: await request.json() });
        return HttpResponse.json({
          ...execution('reconciled_match'),
          observed: { budgetAmount: 60 },
        });
      }),
    );
    const user = userEvent.setup();
    renderPanel(MANAGE);
    const item = await screen.findByText(/Awaiting reconciliation/, {}, LOADED);
    expect(item).toBeVisible();
    await user.click(screen.getByRole('button', { name: 'Read platform to reconcile' }));
    const confirm = screen
      .getAllByRole('button', { name: 'Read platform to reconcile' })
      .find((button) => button.hasAttribute('data-confirm-reconcile'));
    expect(confirm).toBeDisabled();
    await user.click(
      screen.getByRole('checkbox', {
        name: 'Read current platform state only; do not submit the change again.',
      }),
    );
    await user.click(confirm!);
    expect(await screen.findByText(/Current value matches target/, {}, LOADED)).toBeVisible();
    expect(reconciled).toEqual([{ id: 'exe-1', body: { confirmed: true } }]);
    expect(screen.queryByRole('checkbox')).not.toBeInTheDocument();
  });
});
