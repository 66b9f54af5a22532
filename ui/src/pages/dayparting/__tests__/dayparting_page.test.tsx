import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { API_BASE, type DaypartPlan, type DaypartSlot } from '../../../api';
import { demoAccountHandlers } from '../../../testing/handlers/accounts';
import { server } from '../../../testing/msw_server';
import { renderScopedPage } from '../../../testing/scoped_page';
import DaypartingPage, { DAYPARTING_MANAGE } from '../dayparting_page';

const LOADED = { timeout: 8000 };

const plan = (
  id: string,
  slots: DaypartSlot[],
  extra: Partial<DaypartPlan> & { lastStatus?: string } = {},
): DaypartPlan => ({
  id,
  planName: `Plan ${id}`,
  campaignId: 'c-1',
  isActive: false,
  updatedAt: `v-${id}`,
  schedule: {
    version: 1,
    timezone: 'America/Los_Angeles',
    slots,
    lastExecution: extra.lastStatus
      ? { status: extra.lastStatus, message: 'Awaiting platform' }
      : null,
  },
  ...extra,
});

const NIGHT_PAUSE: DaypartSlot = { day: 1, start: 1, end: 6, action: 'pause' };
const MORNING_BUDGET: DaypartSlot = { day: 1, start: 9, end: 12, action: 'budget', amount: 30 };

function servePlans(plans: DaypartPlan[], { stateFails = false } = {}) {
  const sent: Array<{ method: string; path: string; body: unknown }> = [];
  const record = async (request: Request) => {
    sent.push({
      method: request.method,
      path: request.url.replace(API_BASE, ''),
      body: await request.json(),
    });
  };
  server.use(
    ...demoAccountHandlers(),
    http.get(`${API_BASE}/ads/dayparting-plans`, () => HttpResponse.json(plans)),
    http.get(`${API_BASE}/ads/campaigns`, () =>
      HttpResponse.json([
        { id: 'c-1', campaignName: 'Kitchen Knives', state: 'enabled' },
        { id: 'c-2', campaignName: 'Old Archive', state: 'archived' },
      ]),
    ),
    http.post(`${API_BASE}/ads/dayparting-plans`, async ({ request }) => {
      await record(request);
      return HttpResponse.json(plan('new', []));
    }),
    http.patch(`${API_BASE}/ads/dayparting-plans/:id`, async ({ request, params }) => {
      await record(request);
      return HttpResponse.json(plan(String(params.id), []));
    }),
    http.post(`${API_BASE}/ads/dayparting-plans/:id/state`, async ({ request }) => {
      await record(request);
      return stateFails
        ? HttpResponse.json({ message: 'Plan was changed by someone else' }, { status: 409 })
        : HttpResponse.json({});
    }),
    http.post(`${API_BASE}/ads/dayparting-plans/:id/reconcile`, async ({ request, params }) => {
      await record(request);
      return HttpResponse.json({
        ...plan(String(params.id), []),
        schedule: {
          version: 1,
          lastExecution: { status: 'reconciled', message: 'Platform shows paused' },
        },
      });
    }),
  );
  return sent;
}

const renderPage = (scopes = [DAYPARTING_MANAGE, 'ads:campaign:read']) =>
  renderScopedPage(
    [
      { path: '/schedule', element: <DaypartingPage /> },
      { path: '/ad-accounts', element: null },
    ],
    '/schedule?adAccountId=us-1',
    scopes,
  );

async function selectPlan(user: ReturnType<typeof userEvent.setup>, name: string) {
  await user.click(await screen.findByRole('combobox', { name: 'Select dayparting plan' }, LOADED));
  await user.click(await screen.findByRole('option', { name }, LOADED));
}

describe('dayparting page', () => {
  it('shows the week Monday first with each cell naming its first covering slot', async () => {
    servePlans([plan('a', [NIGHT_PAUSE, MORNING_BUDGET])]);
    const user = userEvent.setup();
    renderPage();
    expect(
      await screen.findByText(
        'Select or create a plan to configure weekly time slots.',
        {},
        LOADED,
      ),
    ).toBeInTheDocument();
    await selectPlan(user, 'Plan a');

    const rows = within(await screen.findByRole('table', {}, LOADED)).getAllByRole('row');
    expect(
      rows.slice(1).map((row) => within(row).getAllByRole('rowheader')[0].textContent),
    ).toEqual(['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun']);
    expect(screen.getByRole('button', { name: 'Mon 1 h Pause campaign' })).toHaveTextContent('Off');
    expect(screen.getByRole('button', { name: 'Mon 9 h Set daily budget' })).toHaveTextContent(
      '30',
    );
    expect(screen.getByRole('button', { name: 'Mon 6 h No action' })).toHaveTextContent('');
  });

  it('opens a clicked slot in the form, out of the list, so saving without it deletes it', async () => {
    const sent = servePlans([plan('a', [NIGHT_PAUSE, MORNING_BUDGET])]);
    const user = userEvent.setup();
    renderPage();
    await selectPlan(user, 'Plan a');
    await user.click(await screen.findByRole('button', { name: 'Mon 10 h Set daily budget' }));

    const editor = await screen.findByRole('dialog', { name: 'Edit dayparting plan' }, LOADED);
    expect(within(editor).getByRole('textbox', { name: 'Start hour' })).toHaveValue('9');
    expect(within(editor).getByRole('textbox', { name: 'End hour' })).toHaveValue('12');
    expect(within(editor).getByRole('textbox', { name: 'Daily budget USD' })).toHaveValue('30');
    const list = within(editor).getByRole('table', { name: 'Dayparting time slots' });
    expect(within(list).getAllByRole('row')).toHaveLength(2);

    await user.click(within(editor).getByRole('button', { name: 'Save and keep disabled' }));
    await waitFor(() => expect(sent).toHaveLength(1), LOADED);
    expect(sent[0]).toEqual({
      method: 'PATCH',
      path: '/ads/dayparting-plans/a',
      body: {
        planName: 'Plan a',
        campaignId: 'c-1',
        accountId: 'us-1',
        slots: [NIGHT_PAUSE],
        expectedVersion: 'v-a',
      },
    });
    expect(
      await screen.findByText(
        'Plan saved and kept disabled. Check the time slots before enabling.',
      ),
    ).toBeInTheDocument();
  });

  it('refuses a budget of zero and an overlapping slot, then creates the plan', async () => {
    const sent = servePlans([]);
    const user = userEvent.setup();
    renderPage();
    await user.click(await screen.findByRole('button', { name: 'New plan' }, LOADED));
    const editor = await screen.findByRole('dialog', { name: 'New dayparting plan' }, LOADED);
    const save = within(editor).getByRole('button', { name: 'Save and keep disabled' });
    await user.type(within(editor).getByRole('textbox', { name: 'Plan name' }), '  Nights  ');
    await user.click(within(editor).getByRole('combobox', { name: 'Controlled campaign' }));
    expect(screen.queryByRole('option', { name: 'Old Archive' })).not.toBeInTheDocument();
    await user.click(await screen.findByRole('option', { name: 'Kitchen Knives' }));

    const budget = within(editor).getByRole('textbox', { name: 'Daily budget USD' });
    await user.type(budget, '0');
    await user.click(within(editor).getByRole('button', { name: 'Add time slot' }));
    expect(within(editor).getByText('Enter a daily budget greater than zero')).toBeInTheDocument();
    expect(save).toBeDisabled();

    await user.clear(budget);
    await user.type(budget, '25');
    await user.click(within(editor).getByRole('button', { name: 'Add time slot' }));
    expect(within(editor).queryByText('Enter a daily budget greater than zero')).toBeNull();
    await user.click(within(editor).getByRole('button', { name: 'Add time slot' }));
    expect(
      within(editor).getByText(
        'Invalid or overlapping slot. Remove the existing slot before adding a replacement.',
      ),
    ).toBeInTheDocument();

    await user.click(save);
    await waitFor(() => expect(sent).toHaveLength(1), LOADED);
    expect(sent[0]).toEqual({
      method: 'POST',
      path: '/ads/dayparting-plans',
      body: {
        planName: 'Nights',
        campaignId: 'c-1',
        accountId: 'us-1',
        slots: [{ day: 1, start: 9, end: 18, action: 'budget', amount: 25 }],
      },
    });
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument(), LOADED);
  });

  it('disables an active plan without slots after the tick; a disabled one without slots cannot be enabled', async () => {
    const sent = servePlans([plan('on', [], { isActive: true }), plan('off', [])]);
    const user = userEvent.setup();
    renderPage();
    await selectPlan(user, 'Plan off');
    expect(await screen.findByRole('button', { name: 'Enable plan' })).toBeDisabled();

    await selectPlan(user, 'Plan on');
    await user.click(await screen.findByRole('button', { name: 'Disable plan' }));
    const dialog = await screen.findByRole('dialog', { name: 'Disable plan' }, LOADED);
    expect(dialog).toHaveTextContent('Plan on · Kitchen Knives');
    expect(dialog).toHaveTextContent('America/Los_Angeles · 0 time slots');
    const confirm = within(dialog).getByRole('button', { name: 'Confirm' });
    expect(confirm).toBeDisabled();
    await user.click(within(dialog).getByRole('checkbox'));
    await user.click(confirm);

    await waitFor(() => expect(sent).toHaveLength(1), LOADED);
    expect(sent[0]).toEqual({
      method: 'POST',
      path: '/ads/dayparting-plans/on/state',
      body: { isActive: false, confirmed: true, expectedVersion: 'v-on' },
    });
    expect(
      await screen.findByText(
        'Plan status updated. Disabling does not restore previous budgets or delivery status.',
      ),
    ).toBeInTheDocument();
  });

  it('keeps the dialog open with the error and an empty box when the state change fails', async () => {
    servePlans([plan('a', [NIGHT_PAUSE])], { stateFails: true });
    const user = userEvent.setup();
    renderPage();
    await selectPlan(user, 'Plan a');
    await user.click(await screen.findByRole('button', { name: 'Enable plan' }));
    const dialog = await screen.findByRole('dialog', { name: 'Enable plan' }, LOADED);
    await user.click(within(dialog).getByRole('checkbox'));
    await user.click(within(dialog).getByRole('button', { name: 'Confirm' }));

    expect(await within(dialog).findByRole('alert', {}, LOADED)).toHaveTextContent(
      'Plan was changed by someone else',
    );
    expect(within(dialog).getByRole('checkbox')).not.toBeChecked();
    expect(within(dialog).getByRole('button', { name: 'Confirm' })).toBeDisabled();
  });

  it('reconciles a plan whose last run is unconfirmed before any slot can be edited', async () => {
    const sent = servePlans([plan('a', [NIGHT_PAUSE], { lastStatus: 'unknown' })]);
    const user = userEvent.setup();
    renderPage();
    await selectPlan(user, 'Plan a');
    expect(await screen.findByRole('button', { name: 'Edit time slots' })).toBeDisabled();
    await user.click(screen.getByRole('button', { name: 'Mon 2 h Pause campaign' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Reconcile platform and keep disabled' }));
    await waitFor(() => expect(sent).toHaveLength(1), LOADED);
    expect(sent[0]).toEqual({
      method: 'POST',
      path: '/ads/dayparting-plans/a/reconcile',
      body: { confirmed: true, expectedVersion: 'v-a' },
    });
    expect(await screen.findByRole('status')).toHaveTextContent('Platform shows paused');
  });

  it('lists controlled objects and history, and opens a legacy plan with an empty slot list', async () => {
    const legacy: DaypartPlan = {
      id: 'old',
      planName: 'Old weekdays',
      campaignId: 'c-9',
      isActive: false,
      updatedAt: 'v-old',
      schedule: { version: 0, slots: { mon: '9-18' } },
    };
    servePlans([legacy]);
    server.use(
      http.get(`${API_BASE}/ads/dayparting-plans/history`, () =>
        HttpResponse.json([
          {
            id: 'h1',
            performedAt: '2026-12-01T01:00:00Z',
            entityId: 'c-1',
            action: 'pause_campaign',
          },
        ]),
      ),
    );
    const user = userEvent.setup();
    renderPage();

    await user.click(await screen.findByRole('tab', { name: 'Controlled objects' }, LOADED));
    const objects = await screen.findByRole('table', { name: 'Controlled objects' }, LOADED);
    const row = within(objects).getAllByRole('row')[1];
    expect(
      within(row)
        .getAllByRole('cell')
        .map((cell) => cell.textContent),
    ).toEqual([
      'Old weekdays',
      'c-9',
      'Not recorded',
      'Disabled',
      'Not executed yet',
      'View time slots',
    ]);

    await user.click(screen.getByRole('tab', { name: 'Execution history' }));
    const history = await screen.findByRole(
      'table',
      { name: 'Dayparting execution history' },
      LOADED,
    );
    expect(within(history).getAllByRole('row')[1]).toHaveTextContent(
      /Kitchen Knives.*pause_campaign.*Not recorded in legacy entry.*—/,
    );

    await user.click(screen.getByRole('tab', { name: 'Controlled objects' }));
    await user.click(await screen.findByRole('button', { name: 'View time slots' }, LOADED));
    expect(
      await screen.findByRole('tab', { name: 'Week view', selected: true }),
    ).toBeInTheDocument();
    expect(
      screen.getByText(
        'This legacy plan uses a different schedule format. Reconfigure it in the editor; it will remain disabled after saving.',
      ),
    ).toBeInTheDocument();
    expect(screen.getByText('Time zone not recorded for this legacy plan')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Edit time slots' }));
    const editor = await screen.findByRole('dialog', { name: 'Edit dayparting plan' }, LOADED);
    expect(within(editor).getByText('No time slots configured')).toBeInTheDocument();
  });
});
