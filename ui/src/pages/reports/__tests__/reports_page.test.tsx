import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../api';
import { demoAccountHandlers } from '../../../testing/handlers/accounts';
import { server } from '../../../testing/msw_server';
import { renderScopedPage } from '../../../testing/scoped_page';
import ReportsPage from '../reports_page';

const LOADED = { timeout: 8000 };
const SCOPE = '?adAccountId=us-1&from=2026-01-01&to=2026-01-07&attributionWindow=7d';
const REPORTER = ['ads:campaign:read', 'ads:report:read'];

const row = (index: number) => ({
  date: '2026-01-01',
  reportKind: 'sp_campaigns',
  dimension: `Campaign ${index}`,
  impressions: 100,
  clicks: 5,
  spend: 12.5,
  sales: 50,
  orders: 2,
  acos: 0.25,
});
const rows = (count: number) => Array.from({ length: count }, (_, index) => row(index));

interface Served {
  reads: URLSearchParams[];
  requests: unknown[];
  taskReads: number;
}

function serveReports(
  options: {
    pages?: unknown[][];
    requestKinds?: string[];
    tasks?: unknown[];
    request?: () => Response;
  } = {},
): Served {
  const served: Served = { reads: [], requests: [], taskReads: 0 };
  const pages = options.pages ?? [rows(3)];
  server.use(
    ...demoAccountHandlers(),
    http.get(`${API_BASE}/ads/reports`, ({ request }) => {
      const query = new URL(request.url).searchParams;
      served.reads.push(query);
      const page = Number(query.get('offset') ?? 0) / 100;
      return HttpResponse.json(pages[page] ?? []);
    }),
    http.get(`${API_BASE}/ads/reports/capabilities`, () =>
      HttpResponse.json({ requestKinds: options.requestKinds ?? ['sp_campaigns', 'sb_campaigns'] }),
    ),
    http.get(`${API_BASE}/ads/reports/tasks`, () => {
      served.taskReads += 1;
      return HttpResponse.json(options.tasks ?? []);
    }),
    http.post(`${API_BASE}/ads/reports/request`, async ({ request }) => {
      served.requests.push(await request.json());
      return options.request ? options.request() : HttpResponse.json({ jobId: 'rpt-42' });
    }),
  );
  return served;
}

function renderReports(entry: string, scopes: string[] = REPORTER) {
  return renderScopedPage(
    ['sp', 'sb', 'sd'].map((code) => ({ path: `/reports/${code}`, element: <ReportsPage /> })),
    entry,
    scopes,
  );
}

const detailsTable = () => screen.findByRole('table', { name: 'Report details' }, LOADED);

describe('reports page', () => {
  it('reads the product of the query string with the advertised-product kind, locked', async () => {
    const served = serveReports();
    renderReports(`/reports/sp${SCOPE}&asin=B0TOWEL01`);
    await detailsTable();
    const kind = screen.getByRole('combobox', { name: 'Report type' });
    expect(kind).toBeDisabled();
    expect(kind).toHaveValue('SP · Advertised products');
    const read = served.reads.at(-1)!;
    expect(read.get('reportKind')).toBe('sp_advertised_product');
    expect(read.get('asin')).toBe('B0TOWEL01');
    expect(read.get('dimension')).toBe('campaign');
    expect([...read.keys()]).toEqual([
      'accountId',
      'startDate',
      'endDate',
      'attributionWindow',
      'reportKind',
      'asin',
      'limit',
      'offset',
      'dimension',
      'granularity',
    ]);
  });

  it('reads SB with 14-day attribution whatever the scope holds', async () => {
    const served = serveReports();
    renderReports(`/reports/sb${SCOPE}`);
    await detailsTable();
    expect(served.reads.at(-1)!.get('attributionWindow')).toBe('14d');
    expect(screen.getByText(/SB\/SD use 14-day click attribution/)).toBeInTheDocument();
    expect(screen.getByText(/may exclude legacy single-ad-group campaigns/)).toBeInTheDocument();
  });

  it('enables Next after a full page and disables it after a short one', async () => {
    const served = serveReports({ pages: [rows(100), rows(37)] });
    renderReports(`/reports/sp${SCOPE}`);
    const user = userEvent.setup();
    const table = await detailsTable();
    await waitFor(() => expect(within(table).getAllByRole('row')).toHaveLength(101));
    const next = screen.getByRole('button', { name: 'Next' });
    expect(screen.getByRole('button', { name: 'Previous' })).toBeDisabled();
    await waitFor(() => expect(next).toBeEnabled());
    await user.click(next);
    expect(await screen.findByText('Page 2')).toBeInTheDocument();
    // The table of the next page replaces the first one.
    await waitFor(async () =>
      expect(within(await detailsTable()).getAllByRole('row')).toHaveLength(38),
    );
    expect(next).toBeDisabled();
    expect(served.reads.at(-1)!.get('offset')).toBe('100');
    expect(screen.getByRole('button', { name: 'Export 37 loaded rows' })).toBeEnabled();
  });

  it('keeps rows readable but requests off for a kind the service does not accept', async () => {
    serveReports({ requestKinds: ['sp_keywords'] });
    renderReports(`/reports/sp${SCOPE}`);
    await detailsTable();
    expect(
      await screen.findByText(
        /New requests are unavailable for this report type/,
        undefined,
        LOADED,
      ),
    ).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Request report' })).toBeDisabled();
    expect(await screen.findByRole('button', { name: 'Export 3 loaded rows' })).toBeEnabled();
  });

  it('without the report permission fetches no tasks and offers no request', async () => {
    const served = serveReports();
    renderReports(`/reports/sp${SCOPE}`, ['ads:campaign:read']);
    await detailsTable();
    expect(
      screen.getByText('Your role cannot request, retry, or view report tasks.'),
    ).toBeVisible();
    expect(screen.getByRole('button', { name: 'Request report' })).toBeDisabled();
    await userEvent.setup().click(screen.getByRole('tab', { name: 'Report tasks' }));
    expect(screen.getByRole('button', { name: 'Refresh tasks' })).toBeDisabled();
    expect(served.taskReads).toBe(0);
  });

  it('queues a request, switches to the tasks and shows the job id', async () => {
    const served = serveReports({
      tasks: [
        { id: 'rpt-42', reportKind: 'sp_campaigns', status: 'active', stage: 'downloading' },
        { id: 'rpt-41', reportKind: 'sp_campaigns', status: 'failed', stage: 'ingesting' },
        { id: 'rpt-40', reportKind: 'sb_campaigns', status: 'waiting' },
      ],
    });
    renderReports(`/reports/sp${SCOPE}`);
    const user = userEvent.setup();
    await detailsTable();
    expect(served.taskReads).toBe(0);
    const request = screen.getByRole('button', { name: 'Request report' });
    await waitFor(() => expect(request).toBeEnabled());
    await user.click(request);
    const dialog = await screen.findByRole('dialog', { name: 'Confirm report request' });
    expect(within(dialog).getByText('SP · Campaigns · 2026-01-01 – 2026-01-07')).toBeVisible();
    expect(within(dialog).getByText('Ad Account：us-1 · Profile：1001')).toBeVisible();
    await user.click(within(dialog).getByRole('button', { name: 'Submit request' }));

    expect(await screen.findByText('Request queued: rpt-42')).toBeVisible();
    expect(served.requests).toEqual([
      {
        accountId: 'us-1',
        reportKind: 'sp_campaigns',
        startDate: '2026-01-01',
        endDate: '2026-01-07',
        dimension: 'campaign',
        granularity: 'daily',
      },
    ]);
    const tasks = await screen.findByRole('table', { name: 'Report tasks' }, LOADED);
    expect(within(tasks).getByText('Downloading')).toBeVisible();
    expect(within(tasks).getByText('Failed')).toBeVisible();
    expect(within(tasks).queryByText('rpt-40')).not.toBeInTheDocument();
    expect(within(tasks).getAllByRole('button', { name: 'Retry failed task' })).toHaveLength(1);
  });

  it('keeps the dialog open and reports the error of a refused request', async () => {
    serveReports({
      request: () =>
        HttpResponse.json({ message: 'ad account us-1 is not connected' }, { status: 409 }),
    });
    renderReports(`/reports/sp${SCOPE}`);
    const user = userEvent.setup();
    await detailsTable();
    const request = screen.getByRole('button', { name: 'Request report' });
    await waitFor(() => expect(request).toBeEnabled());
    await user.click(request);
    const dialog = await screen.findByRole('dialog', { name: 'Confirm report request' });
    await user.click(within(dialog).getByRole('button', { name: 'Submit request' }));
    expect(await screen.findByRole('status')).toHaveTextContent(/not connected/);
    expect(dialog).toBeVisible();
  });

  it('marks only the retried row busy and reports a refused retry', async () => {
    serveReports({
      tasks: [
        { id: 'rpt-8', reportKind: 'sp_campaigns', status: 'failed', error: 'Token expired' },
        { id: 'rpt-7', reportKind: 'sp_keywords', status: 'failed' },
      ],
    });
    let release: (response: Response) => void = () => {};
    server.use(
      http.post(
        `${API_BASE}/ads/reports/tasks/:id/retry`,
        () => new Promise<Response>((resolve) => (release = resolve)),
      ),
    );
    renderReports(`/reports/sp${SCOPE}`);
    const user = userEvent.setup();
    await detailsTable();
    await user.click(screen.getByRole('tab', { name: 'Report tasks' }));
    const tasks = await screen.findByRole('table', { name: 'Report tasks' }, LOADED);
    expect(within(tasks).getByText('Token expired')).toBeVisible();
    const [first, second] = within(tasks).getAllByRole('button', { name: 'Retry failed task' });
    await user.click(first);
    await waitFor(() => expect(first).toHaveAttribute('data-loading', 'true'));
    expect(second).not.toHaveAttribute('data-loading');
    release(HttpResponse.json({ message: 'report task rpt-8 is waiting' }, { status: 409 }));
    expect(await screen.findByRole('status')).toHaveTextContent('report task rpt-8 is waiting');
  });
});
