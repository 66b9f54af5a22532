import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../api';
import { demoAccountHandlers } from '../../../testing/handlers/accounts';
import { server } from '../../../testing/msw_server';
import { renderScopedPage } from '../../../testing/scoped_page';
import SnapshotsPage from '../snapshots_page';

const LOADED = { timeout: 8000 };
const ENTRY = '/snapshots?adAccountId=us-1';
const MANAGE = [
  'ads:snapshot:read',
  'ads:snapshot:create',
  'ads:snapshot:manage',
  'ads:campaign:manage',
];

const preview = (expectedVersion: string) => ({
  campaignName: 'Towels exact',
  expectedVersion,
  rows: [
    {
      field: 'campaignName',
      current: 'Towels exact',
      saved: 'Towels exact',
      changed: false,
      restorable: true,
    },
    { field: 'budgetAmount', current: 40, saved: 25, changed: true, restorable: true },
    {
      field: 'placementBidding',
      current: [{ placement: 'PLACEMENT_TOP', percentage: 35 }],
      saved: [{ placement: 'PLACEMENT_TOP', percentage: 20 }],
      changed: true,
      restorable: true,
    },
    {
      field: 'startDate',
      current: '2026-01-02',
      saved: '2026-01-01',
      changed: true,
      restorable: false,
      reason: '活动已归档',
    },
  ],
});

interface Served {
  restores: Array<{
    fields: string[];
    expectedVersion: string;
    requestKey: string;
    confirmed: boolean;
  }>;
}

function serveSnapshots(restoreAnswers: Array<() => Response>): Served {
  const served: Served = { restores: [] };
  let previews = 0;
  server.use(
    ...demoAccountHandlers(),
    http.get(`${API_BASE}/ads/campaigns`, () =>
      HttpResponse.json([{ id: 'cmp-1', campaignName: 'Towels exact' }]),
    ),
    http.get(`${API_BASE}/ads/snapshots`, () =>
      HttpResponse.json([
        {
          id: 'snap-1',
          snapshotName: 'Before spring',
          snapshotKind: 'campaign',
          relatedCampaignId: 'cmp-1',
          snapshotData: { sourceUpdatedAt: '2026-01-08T10:00:00.000Z' },
        },
      ]),
    ),
    http.get(`${API_BASE}/ads/snapshots/history`, () => HttpResponse.json([])),
    http.get(`${API_BASE}/ads/snapshots/:id/preview`, () => {
      previews += 1;
      return HttpResponse.json(
        preview(previews === 1 ? '2026-01-08T10:00:00.000Z' : '2026-01-09T10:00:00.000Z'),
      );
    }),
    http.post(`${API_BASE}/ads/snapshots/:id/restore`, async ({ request }) => {
      served.restores.push((await request.json()) as Served['restores'][number]);
      const answer = restoreAnswers.shift();
      return answer
        ? answer()
        : HttpResponse.json({ message: 'no answer scripted' }, { status: 500 });
    }),
  );
  return served;
}

const unavailable = () => HttpResponse.json({ message: 'platform timed out' }, { status: 504 });

async function openCompare(user: ReturnType<typeof userEvent.setup>) {
  renderScopedPage([{ path: '/snapshots', element: <SnapshotsPage /> }], ENTRY, MANAGE);
  const table = await screen.findByRole('table', { name: 'Configuration snapshots' }, LOADED);
  expect(within(table).getByRole('row', { name: /Before spring/ })).toHaveTextContent(
    'Single campaign configuration · Towels exact',
  );
  await user.click(within(table).getByRole('button', { name: 'Compare and restore' }));
  const dialog = await screen.findByRole('dialog', { name: /Compare and restore · Towels exact/ });
  await within(dialog).findByRole('table', { name: 'Restore differences' }, LOADED);
  return dialog;
}

const confirmAndSubmit = async (user: ReturnType<typeof userEvent.setup>, dialog: HTMLElement) => {
  await user.click(within(dialog).getByRole('checkbox', { name: /I have checked the account/ }));
  await user.click(within(dialog).getByRole('button', { name: 'Confirm restore' }));
};

describe('snapshots page', () => {
  it('only lets changed restorable fields be chosen and shows the reason of the others', async () => {
    serveSnapshots([]);
    const user = userEvent.setup();
    const dialog = await openCompare(user);
    expect(within(dialog).getByRole('checkbox', { name: 'Restore Campaign name' })).toBeDisabled();
    expect(within(dialog).getByRole('checkbox', { name: 'Restore Start date' })).toBeDisabled();
    expect(within(dialog).getByText('This campaign is archived.')).toBeInTheDocument();
    expect(within(dialog).getByRole('row', { name: /Campaign name/ })).toHaveTextContent(
      'Unchanged',
    );
    expect(within(dialog).getByRole('checkbox', { name: 'Restore Budget' })).toBeEnabled();
    expect(
      within(dialog).getByRole('checkbox', { name: /I have checked the account/ }),
    ).toBeDisabled();
    expect(within(dialog).getByRole('button', { name: 'Confirm restore' })).toBeDisabled();
  });

  it('draws a new request key for every change of the selection and keeps it for a repeat', async () => {
    const served = serveSnapshots([unavailable, unavailable, unavailable]);
    const user = userEvent.setup();
    const dialog = await openCompare(user);
    const budget = within(dialog).getByRole('checkbox', { name: 'Restore Budget' });

    await user.click(budget);
    await confirmAndSubmit(user, dialog);
    expect(
      await within(dialog).findByText(/^Restore is unconfirmed/, undefined, LOADED),
    ).toHaveTextContent(
      'Restore is unconfirmed: platform timed out. Check restore history and reconcile the platform before trying again.',
    );
    // A failure clears the confirmation, so a repeat is a deliberate second click.
    expect(
      within(dialog).getByRole('checkbox', { name: /I have checked the account/ }),
    ).not.toBeChecked();

    await user.click(budget);
    await user.click(budget);
    await confirmAndSubmit(user, dialog);
    await waitFor(() => expect(served.restores).toHaveLength(2));
    await confirmAndSubmit(user, dialog);
    await waitFor(() => expect(served.restores).toHaveLength(3));

    const keys = served.restores.map((body) => body.requestKey);
    expect(keys[1]).not.toBe(keys[0]);
    expect(keys[2]).toBe(keys[1]);
    for (const body of served.restores) {
      expect(body).toMatchObject({
        fields: ['budgetAmount'],
        expectedVersion: '2026-01-08T10:00:00.000Z',
        confirmed: true,
      });
    }
  });

  it('shows each field’s result and keeps the boxes locked until the preview is read again', async () => {
    serveSnapshots([
      () =>
        HttpResponse.json({
          items: [
            { field: 'budgetAmount', status: 'confirmed', platformConfirmed: true },
            { field: 'placementBidding', status: 'unknown', platformConfirmed: false },
          ],
        }),
    ]);
    const user = userEvent.setup();
    const dialog = await openCompare(user);
    await user.click(within(dialog).getByRole('checkbox', { name: 'Restore Budget' }));
    await user.click(
      within(dialog).getByRole('checkbox', { name: 'Restore Placement adjustments' }),
    );
    expect(
      within(dialog).getByText(/I have checked the account, campaign and 2 fields/),
    ).toBeInTheDocument();
    await confirmAndSubmit(user, dialog);

    const results = await within(dialog).findByRole('list', { name: 'Restore result' });
    const items = within(results).getAllByRole('listitem');
    expect(items).toHaveLength(2);
    expect(items[0]).toHaveTextContent('BudgetConfirmed by platform');
    expect(items[1]).toHaveTextContent(
      'Placement adjustmentsOutcome needs reconciliation; check restore history',
    );
    expect(within(dialog).getByRole('checkbox', { name: 'Restore Budget' })).toBeDisabled();
    expect(within(dialog).getByRole('button', { name: 'Confirm restore' })).toBeDisabled();

    await user.click(within(dialog).getByRole('button', { name: 'Preview again' }));
    await waitFor(() =>
      expect(
        within(dialog).queryByRole('list', { name: 'Restore result' }),
      ).not.toBeInTheDocument(),
    );
    // The new version starts over with nothing chosen.
    await waitFor(() =>
      expect(within(dialog).getByRole('checkbox', { name: 'Restore Budget' })).toBeEnabled(),
    );
    expect(within(dialog).getByRole('checkbox', { name: 'Restore Budget' })).not.toBeChecked();
  });

  it.each([
    [
      'a conflict the service refused reads as refused, not as unconfirmed',
      () =>
        HttpResponse.json(
          { message: 'The campaign configuration changed since it was compared' },
          { status: 409 },
        ),
      /^Restore refused: .*The campaign configuration changed since it was compared.*Nothing was restored\.$/,
    ],
    [
      'an answer without items still shows the outcome',
      () => HttpResponse.json({ historyId: 'rst-1', status: 'unknown' }),
      null,
    ],
  ])('%s', async (_case, answer, failure) => {
    serveSnapshots([answer]);
    const user = userEvent.setup();
    const dialog = await openCompare(user);
    await user.click(within(dialog).getByRole('checkbox', { name: 'Restore Budget' }));
    await confirmAndSubmit(user, dialog);
    if (failure) {
      expect(await within(dialog).findByRole('alert', {}, LOADED)).toHaveTextContent(failure);
      expect(within(dialog).queryByText(/unconfirmed/)).toBeNull();
      return;
    }
    const results = await within(dialog).findByRole('list', { name: 'Restore result' }, LOADED);
    expect(
      within(results)
        .getAllByRole('listitem')
        .map((item) => item.textContent),
    ).toEqual(['BudgetOutcome needs reconciliation; check restore history']);
    expect(
      within(results).getByText('The service did not report the outcome of each field'),
    ).toBeVisible();
  });

  it('reads a field the service refused as not restored, with its reason', async () => {
    serveSnapshots([
      () =>
        HttpResponse.json({
          status: 'unknown',
          items: [
            {
              field: 'budgetAmount',
              status: 'failed',
              platformConfirmed: false,
              error: 'the campaign cmp-1 changed since it was loaded',
            },
          ],
        }),
    ]);
    const user = userEvent.setup();
    const dialog = await openCompare(user);
    await user.click(within(dialog).getByRole('checkbox', { name: 'Restore Budget' }));
    await confirmAndSubmit(user, dialog);
    const results = await within(dialog).findByRole('list', { name: 'Restore result' }, LOADED);
    expect(within(results).getByRole('listitem')).toHaveTextContent(
      'BudgetNot restored: the campaign cmp-1 changed since it was loaded',
    );
  });

  it('asks for a campaign when creating a snapshot and shows no report dates', async () => {
    serveSnapshots([]);
    const user = userEvent.setup();
    renderScopedPage([{ path: '/snapshots', element: <SnapshotsPage /> }], ENTRY, MANAGE);
    await screen.findByRole('table', { name: 'Configuration snapshots' }, LOADED);
    // The account and marketplace choice stays; report dates and attribution do not apply here.
    expect(screen.queryByLabelText('Attribution window')).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Create snapshot' }));
    const dialog = await screen.findByRole('dialog', { name: 'Create configuration snapshot' });
    await user.type(within(dialog).getByRole('textbox', { name: /Snapshot name/ }), 'Baseline');
    expect(
      within(dialog).getByText('Choose the campaign whose configuration the snapshot records'),
    ).toBeVisible();
    expect(within(dialog).getByRole('button', { name: 'Save snapshot' })).toBeDisabled();
  });
});
