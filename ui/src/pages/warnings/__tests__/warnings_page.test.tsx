import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { delay, http, HttpResponse, type JsonBodyType } from 'msw';
import { API_BASE } from '../../../api';
import { demoAccountHandlers } from '../../../testing/handlers/accounts';
import { server } from '../../../testing/msw_server';
import { renderScopedPage } from '../../../testing/scoped_page';
import { readThresholds, thresholdTexts } from '../threshold_form';
import { warningRowCells } from '../warning_rows';
import WarningsPage from '../warnings_page';

const LOADED = { timeout: 8000 };
const W = `${API_BASE}/ads/warnings`;

const rule = (n: number) => ({
  id: String(n),
  profileid: 'p-1',
  campaingsid: `cmp-${n}`,
  quota: 'acos',
  fcondition: 'lg',
  days: '7',
  amount: '30',
  createTime: '2026-01-02T00:00:00.000Z',
});

/** The diagnostics endpoints, answering the reminder list with `remindList`. */
function serveDiagnostics(remindList: () => JsonBodyType) {
  const posted: { path: string; body: unknown }[] = [];
  const record = async (request: Request) => {
    posted.push({ path: new URL(request.url).pathname, body: await request.json() });
  };
  server.use(
    // The organisation's profiles, asked for without an account, before the scope's own lists.
    http.get(`${API_BASE}/ads/profiles`, ({ request }) =>
      new URL(request.url).searchParams.has('accountId')
        ? undefined
        : HttpResponse.json([{ id: 'p-1', countryCode: 'US' }]),
    ),
    ...demoAccountHandlers(),
    http.get(`${API_BASE}/ads/alert-inbox`, () => HttpResponse.json([])),
    http.get(`${W}/group`, () => HttpResponse.json([{ id: 'g1' }, { id: 'g2' }])),
    http.get(`${W}/sum-enabled-by-type`, () => HttpResponse.json({ total: 7 })),
    http.post(`${W}/sum-by-type`, () => HttpResponse.json({ totalCount: 12 })),
    http.post(`${W}/sum-product`, () => HttpResponse.json({ totalSpend: 1234.56 })),
    http.get(`${W}/remind-list`, () => HttpResponse.json(remindList())),
    http.get(`${W}/remind-users`, () => HttpResponse.json([{ id: 'u1' }, { id: 'u2' }])),
    http.post(`${W}/remind`, async ({ request }) => {
      await record(request);
      return HttpResponse.json({ id: '99' }, { status: 201 });
    }),
    http.get(`${W}/keyword-warning`, () => HttpResponse.json({ numImpressions: 3, numACOS: 1 })),
    http.post(`${W}/keyword-warning/detail/:ftype/:downtype`, () =>
      HttpResponse.json({
        records: [
          {
            keywordText: 'bath towel',
            profileId: 'p-1',
            campaingsid: 'cmp-4',
            now: 5,
            compare: 9,
            diff: -4,
          },
        ],
      }),
    ),
    http.get(`${W}/top5`, () =>
      HttpResponse.json({
        data: [
          { name: 'Costly', cost: 35, sales: 100, acos: 0.35, clicks: 40 },
          { campaignName: 'Cheap', spend: 20, sales: 100, acos: 0.2, clicks: 30 },
        ],
      }),
    ),
    http.get(`${W}/date`, ({ request }) => {
      const url = new URL(request.url);
      return HttpResponse.json({
        recordType: url.searchParams.get('recordType'),
        ftype: url.searchParams.get('ftype'),
        numClicks: 0.4,
      });
    }),
    http.post(`${W}/date`, async ({ request }) => {
      await record(request);
      return HttpResponse.json({});
    }),
  );
  return posted;
}

async function openDiagnostics(inboxFirst = false) {
  const user = userEvent.setup();
  renderScopedPage(
    [{ path: '/warnings', element: <WarningsPage /> }],
    '/warnings?adAccountId=us-1',
    ['ads:warning:read', 'ads:warning:manage'],
  );
  if (inboxFirst)
    expect(
      await screen.findByText('No tasks with this status in the current scope', {}, LOADED),
    ).toBeVisible();
  await user.click(await screen.findByRole('button', { name: 'Metric diagnostics' }, LOADED));
  return user;
}

describe('warnings diagnostics', () => {
  it.each([
    [
      'a plain list of 25 rows',
      () => Array.from({ length: 25 }, (_, i) => rule(i + 1)),
      'Page 1 / 2 (total: 25 records)',
    ],
    [
      'records with a total of 45',
      () => ({ records: [rule(1), rule(2)], total: 45 }),
      'Page 1 / 3 (total: 45 records)',
    ],
  ])('pages a reminder list answered as %s', async (_shape, answer, paging) => {
    serveDiagnostics(answer);
    await openDiagnostics();
    expect(await screen.findByTestId('remind-paging', {}, LOADED)).toHaveTextContent(paging);
    expect(screen.getByRole('button', { name: 'Previous' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Next' })).toBeEnabled();
    expect(
      within(screen.getByRole('table', { name: 'remind-rules' })).getAllByText('ACOS')[0],
    ).toBeVisible();
  });

  it('opens on the inbox; the diagnostics show the spend in whole dollars', async () => {
    serveDiagnostics(() => []);
    await openDiagnostics(true);
    expect(await screen.findByText('$1235', {}, LOADED)).toBeInTheDocument();
    expect(await screen.findByText('12', {}, LOADED)).toBeInTheDocument();
    expect(screen.getByText('No reminder rules. Select New reminder to create one.')).toBeVisible();
  });

  it('refuses a reminder threshold that is not a whole number and posts a valid form as typed', async () => {
    const posted = serveDiagnostics(() => []);
    const user = await openDiagnostics();
    await user.click(await screen.findByRole('button', { name: 'New reminder' }, LOADED));
    const dialog = await screen.findByRole('dialog', { name: 'New reminder rule' });
    await user.type(within(dialog).getByLabelText('Profile ID *'), 'p-1');
    await user.type(within(dialog).getByLabelText('Campaign ID *'), 'cmp-4');
    const amount = within(dialog).getByLabelText('Threshold *');
    for (const typed of ['12abc', '1.5']) {
      await user.clear(amount);
      await user.type(amount, typed);
      await user.click(within(dialog).getByRole('button', { name: 'Create' }));
      expect(
        await within(dialog).findByText(
          'Threshold must be a whole number written in digits only, for example 100',
        ),
      ).toBeVisible();
    }
    await user.clear(amount);
    await user.type(amount, '15');
    await user.click(within(dialog).getByRole('button', { name: 'Create' }));
    await waitFor(() => expect(posted).toHaveLength(1));
    expect(posted[0].body).toEqual({
      profileid: 'p-1',
      campaingsid: 'cmp-4',
      adgroupid: '',
      productadsid: '',
      keywordsid: '',
      targetid: '',
      days: '1',
      quota: 'cost',
      fcondition: 'lg',
      subtrahend: 'last0',
      amount: '15',
    });
  });

  it('deletes a reminder rule only after it is confirmed, and keeps a failure in the dialog', async () => {
    serveDiagnostics(() => [rule(1)]);
    const deleted: string[] = [];
    server.use(
      http.delete(`${W}/remind/:id`, ({ params }) => {
        deleted.push(String(params.id));
        return deleted.length === 1
          ? HttpResponse.json({ message: 'the rule is locked' }, { status: 409 })
          : HttpResponse.json({});
      }),
    );
    const user = await openDiagnostics();
    const table = await screen.findByRole('table', { name: 'remind-rules' }, LOADED);
    await user.click(await within(table).findByRole('button', { name: 'Delete' }, LOADED));
    const dialog = await screen.findByRole('dialog', { name: 'Delete reminder rule' });
    expect(dialog).toHaveTextContent('The ACOS reminder for campaign cmp-1 will be deleted');
    expect(deleted).toEqual([]);
    await user.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(deleted).toEqual([]);

    await user.click(within(table).getByRole('button', { name: 'Delete' }));
    const again = await screen.findByRole('dialog', { name: 'Delete reminder rule' });
    await user.click(within(again).getByRole('button', { name: 'Delete' }));
    expect(await within(again).findByRole('alert', {}, LOADED)).toHaveTextContent(
      'the rule is locked',
    );
    await user.click(within(again).getByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull(), LOADED);
    expect(deleted).toEqual(['1', '1']);
  });

  it('opens a warning card into a drawer that reads the fallback fields of each row', async () => {
    serveDiagnostics(() => []);
    const user = await openDiagnostics();
    await user.click(screen.getByRole('tab', { name: 'Keyword Warnings' }));
    await user.click(
      await screen.findByRole('button', { name: 'Open details Impressions decrease' }, LOADED),
    );
    const drawer = await screen.findByRole('dialog', {
      name: /Alert details — Impressions decrease \/ yesterday/,
    });
    expect(await within(drawer).findByText('bath towel', {}, LOADED)).toBeVisible();
    expect(within(drawer).getByText('p-1 / cmp-4')).toBeVisible();
    expect(within(drawer).getByText('-4')).toBeVisible();
  });

  it('colours a TopN ACOS ratio above 0.30 as danger and shows it as a percentage', async () => {
    serveDiagnostics(() => []);
    const user = await openDiagnostics();
    await user.click(screen.getByRole('tab', { name: 'TopN' }));
    expect(screen.getByText('Select a profile to view top performers')).toBeVisible();
    const panel = screen.getByRole('tabpanel', { name: 'TopN' });
    await user.click(within(panel).getByRole('combobox', { name: 'Profile' }));
    await user.click(await screen.findByRole('option', { name: 'US · p-1' }));
    const table = await screen.findByRole('table', { name: 'topN' });
    expect(await within(table).findByText('35.00%', {}, LOADED)).toHaveAttribute(
      'data-tone',
      'danger',
    );
    expect(within(table).getByText('20.00%')).toHaveAttribute('data-tone', 'plain');
    expect(within(table).getByText('$35.00')).toBeVisible();
  });

  it('refuses an empty threshold naming the field, then saves with the dimension and basis', async () => {
    const posted = serveDiagnostics(() => []);
    const user = await openDiagnostics();
    await user.click(screen.getByRole('tab', { name: 'Threshold Config' }));
    const clicks = await screen.findByLabelText('Clicks decrease ratio');
    await waitFor(() => expect(clicks).toHaveValue('0.4'));
    await user.clear(clicks);
    await user.click(screen.getByRole('button', { name: 'Save configuration' }));
    expect(
      (await screen.findAllByText('Clicks decrease ratio is empty: enter a value')).length,
    ).toBeGreaterThan(0);
    expect(posted).toHaveLength(0);
    await user.type(clicks, '0.25');
    await user.click(screen.getByRole('button', { name: 'Save configuration' }));
    await waitFor(() => expect(posted).toHaveLength(1));
    expect(posted[0].body).toMatchObject({
      recordType: 'keyword',
      ftype: 'yesterday',
      numClicks: 0.25,
      numImpressions: 0.3,
      absoluteNumACOS: 30,
    });
  });
});

describe('warnings diagnostics on failed or unfinished reads', () => {
  const failed = () => HttpResponse.json({ message: 'down' }, { status: 500 });

  it('keeps Save off while the saved thresholds load, and offers a retry instead of defaults when they fail', async () => {
    const posted = serveDiagnostics(() => []);
    let answer: 'hold' | 'fail' | 'serve' = 'hold';
    server.use(
      http.get(`${W}/date`, async () => {
        if (answer === 'hold') await delay('infinite');
        if (answer === 'fail') return failed();
        return HttpResponse.json({ numClicks: 0.4 });
      }),
    );
    const user = await openDiagnostics();
    await user.click(screen.getByRole('tab', { name: 'Threshold Config' }));
    const save = await screen.findByRole('button', { name: 'Save configuration' });
    expect(save).toBeDisabled();
    await user.click(save);
    expect(posted).toHaveLength(0);

    answer = 'fail';
    await user.click(screen.getByRole('combobox', { name: 'Dimension' }));
    await user.click(await screen.findByRole('option', { name: 'Products' }));
    expect(
      await screen.findByText('Could not load the saved thresholds', {}, LOADED),
    ).toBeVisible();
    expect(screen.queryByRole('button', { name: 'Save configuration' })).toBeNull();

    answer = 'serve';
    await user.click(screen.getByRole('button', { name: 'Retry' }));
    const clicks = await screen.findByLabelText('Clicks decrease ratio', {}, LOADED);
    await waitFor(() => expect(clicks).toHaveValue('0.4'));
    expect(screen.getByRole('button', { name: 'Save configuration' })).toBeEnabled();
  });

  it('reads a failed reminder list as a failure, not as no rules', async () => {
    serveDiagnostics(() => []);
    server.use(http.get(`${W}/remind-list`, failed));
    await openDiagnostics();
    expect(await screen.findByText('Could not load reminder rules', {}, LOADED)).toBeVisible();
    expect(screen.queryByText('No reminder rules. Select New reminder to create one.')).toBeNull();
  });

  it('reads failed warning details as a failure, not as no data', async () => {
    serveDiagnostics(() => []);
    server.use(http.post(`${W}/keyword-warning/detail/:ftype/:downtype`, failed));
    const user = await openDiagnostics();
    await user.click(screen.getByRole('tab', { name: 'Keyword Warnings' }));
    await user.click(
      await screen.findByRole('button', { name: 'Open details Impressions decrease' }, LOADED),
    );
    const drawer = await screen.findByRole('dialog', { name: /Alert details/ });
    expect(
      await within(drawer).findByText('Could not load the warning details', {}, LOADED),
    ).toBeVisible();
    expect(within(drawer).queryByText('No detail data')).toBeNull();
  });
});

describe('warning rows and thresholds', () => {
  it('takes each cell from the first field present', () => {
    expect(warningRowCells({ keywordText: 'towel' }).subject).toBe('towel');
    expect(warningRowCells({ keyword: 'a', keywordText: 'b' }).subject).toBe('a');
    expect(warningRowCells({ sku: 'SKU-1' }).subject).toBe('SKU-1');
    expect(warningRowCells({ current: 3, previous: '5', delta: -2 })).toMatchObject({
      current: '3',
      comparison: '5',
      change: '-2',
    });
    expect(warningRowCells({}).current).toBe('—');
  });

  it.each([
    ['', { kind: 'empty' }],
    ['abc', { kind: 'number' }],
    ['1.5', { kind: 'number' }],
  ])('refuses the relative threshold %j', (typed, problem) => {
    const texts = { ...thresholdTexts(null), numCSRT: typed };
    const read = readThresholds(texts);
    expect(read.ok).toBe(false);
    if (!read.ok) expect(read.problems.numCSRT).toMatchObject(problem);
  });
});
