import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../api';
import { demoAccountHandlers } from '../../../testing/handlers/accounts';
import { server } from '../../../testing/msw_server';
import { renderScopedPage } from '../../../testing/scoped_page';
import type { AlertTask } from '../alert_inbox_client';
import { AlertInboxView } from '../alert_inbox_view';
import { canConfirm, severityColor, visibleTasks, type TaskFilter } from '../inbox_rules';

const LOADED = { timeout: 8000 };

const TASKS: AlertTask[] = [
  {
    id: 'atk-1',
    status: 'open',
    severity: 'critical',
    message: 'ACOS above 0.30',
    entityKind: 'account',
    entityId: 'us-1',
    metric: 'acos',
    metricValue: 0.42,
    threshold: 0.3,
    ruleId: 'alr-1',
    createdAt: '2026-01-08T10:00:00Z',
  },
  {
    id: 'atk-2',
    status: 'acknowledged',
    severity: 'high',
    message: 'Spend spike',
    entityKind: 'campaign',
    entityId: 'cmp-77',
    ruleId: null,
  },
  {
    id: 'atk-3',
    status: 'resolved',
    severity: 'warning',
    message: 'Clicks fell',
    entityKind: 'account',
    entityId: 'us-1',
  },
  {
    id: 'atk-4',
    status: 'ignored',
    severity: 'info',
    message: 'Orders low',
    entityKind: 'account',
    entityId: 'us-1',
  },
];

describe('inbox rules', () => {
  it.each<[TaskFilter, string, string[]]>([
    ['all', '', ['atk-1', 'atk-2', 'atk-3', 'atk-4']],
    // Acknowledged tasks still wait for someone; resolved ones do not.
    ['pending', '', ['atk-1', 'atk-2']],
    ['resolved', '', ['atk-3']],
    ['ignored', '', ['atk-4']],
    // Part of an entity id finds the task although its message does not hold it.
    ['all', 'CMP-7', ['atk-2']],
    ['pending', 'acos', ['atk-1']],
  ])('filter %s with search "%s"', (filter, search, ids) => {
    expect(visibleTasks(TASKS, filter, search).map((task) => task.id)).toEqual(ids);
  });

  it.each([
    ['critical', 'red'],
    ['high', 'red'],
    ['warning', 'yellow'],
    ['info', 'gray'],
    ['urgent', 'gray'],
    [null, 'gray'],
  ] as const)('shows severity %s as %s', (severity, color) => {
    expect(severityColor(severity)).toBe(color);
  });

  it.each([
    ['resolved', 'Budget raised', true, true],
    ['resolved', '   ', true, false],
    ['ignored', '', true, false],
    ['open', '', true, true],
    ['resolved', 'Budget raised', false, false],
  ] as const)(
    '%s with notes "%s" (manage %s) may be confirmed: %s',
    (choice, notes, manage, ok) => {
      expect(canConfirm(choice, notes, manage)).toBe(ok);
    },
  );
});

function serveInbox() {
  const sent: unknown[] = [];
  server.use(
    ...demoAccountHandlers(),
    http.get(`${API_BASE}/ads/alert-inbox`, () => HttpResponse.json(TASKS)),
    http.patch(`${API_BASE}/ads/alert-inbox/:id`, async ({ request, params }) => {
      const body = await request.json();
      sent.push({ id: params.id, body });
      if ((body as { reason?: string }).reason === 'fail')
        return HttpResponse.json({ message: 'the task is already resolved' }, { status: 409 });
      return HttpResponse.json({ ...TASKS[0], status: 'resolved' });
    }),
  );
  return sent;
}

const ENTRY = '/alerts?adAccountId=us-1&from=2026-01-01&to=2026-01-07';

describe('the alert inbox', { timeout: 30_000 }, () => {
  it('resolves a task with its note, keeps a failure in the drawer and links to the overview', async () => {
    const sent = serveInbox();
    const { location } = renderScopedPage(
      [
        { path: '/alerts', element: <AlertInboxView withAll /> },
        { path: '/dashboard', element: <p>overview</p> },
      ],
      ENTRY,
      ['ads:alert:read', 'ads:alert:manage'],
    );
    const table = await screen.findByRole('table', { name: 'Tasks and reminders' }, LOADED);
    expect(within(table).getAllByRole('row')).toHaveLength(5);
    const first = within(table).getByRole('row', { name: /ACOS above/ });
    expect(first).toHaveTextContent('account · us-1');
    expect(first).toHaveTextContent('Pending');

    await userEvent.click(within(first).getByRole('button', { name: 'View issue' }));
    const drawer = await screen.findByRole('dialog', { name: 'Issue details' }, LOADED);
    expect(drawer).toHaveTextContent('Metric / threshold: acos：0.42 / 0.3');
    expect(drawer).toHaveTextContent('alr-1');
    const confirm = within(drawer).getByRole('button', { name: 'Confirm resolution' });
    expect(confirm).toBeDisabled();
    const notes = within(drawer).getByRole('textbox', { name: 'Resolution notes' });
    await userEvent.type(notes, 'fail');
    await userEvent.click(confirm);
    expect(await within(drawer).findByRole('alert', {}, LOADED)).toHaveTextContent(
      'the task is already resolved',
    );
    await userEvent.clear(notes);
    await userEvent.type(notes, ' Budget raised ');
    await userEvent.click(confirm);
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull(), LOADED);
    expect(sent).toEqual([
      { id: 'atk-1', body: { status: 'resolved', reason: 'fail' } },
      { id: 'atk-1', body: { status: 'resolved', reason: 'Budget raised' } },
    ]);

    await userEvent.click(within(first).getByRole('button', { name: 'View issue' }));
    const again = await screen.findByRole('dialog', { name: 'Issue details' }, LOADED);
    expect(within(again).getByRole('textbox', { name: 'Resolution notes' })).toHaveValue('');
    await userEvent.click(within(again).getByRole('button', { name: 'View account overview' }));
    await waitFor(() => expect(location()).toMatch(/^\/dashboard\?/), LOADED);
    const query = new URLSearchParams(location().split('?')[1]);
    expect(query.get('overviewAccountId')).toBe('us-1');
    expect(query.get('from')).toBe('2026-01-01');
    expect(query.get('to')).toBe('2026-01-07');
    expect(query.get('attributionWindow')).toBe('7d');
  });

  it('starts every opened task at Resolved, whatever was chosen for the one before', async () => {
    serveInbox();
    renderScopedPage([{ path: '/alerts', element: <AlertInboxView withAll /> }], ENTRY, [
      'ads:alert:read',
      'ads:alert:manage',
    ]);
    const table = await screen.findByRole('table', { name: 'Tasks and reminders' }, LOADED);
    const openTask = async (name: RegExp) => {
      await userEvent.click(
        within(within(table).getByRole('row', { name })).getByRole('button', {
          name: 'View issue',
        }),
      );
      return screen.findByRole('dialog', { name: 'Issue details' }, LOADED);
    };
    const first = await openTask(/ACOS above/);
    await userEvent.click(within(first).getByRole('combobox', { name: 'Resolution' }));
    await userEvent.click(await screen.findByRole('option', { name: 'Reopen' }));
    expect(within(first).getByRole('button', { name: 'Confirm resolution' })).toBeEnabled();
    await userEvent.keyboard('{Escape}');
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull(), LOADED);

    const second = await openTask(/Clicks fell/);
    expect(within(second).getByRole('combobox', { name: 'Resolution' })).toHaveValue('Resolved');
    expect(within(second).getByRole('button', { name: 'Confirm resolution' })).toBeDisabled();
  });

  it('starts at Pending without the All filter', async () => {
    serveInbox();
    renderScopedPage([{ path: '/alerts', element: <AlertInboxView /> }], ENTRY, ['ads:alert:read']);
    const table = await screen.findByRole('table', { name: 'Tasks and reminders' }, LOADED);
    expect(within(table).getAllByRole('row')).toHaveLength(3);
    expect(screen.queryByRole('tab', { name: 'All' })).toBeNull();
    expect(screen.getByRole('tab', { name: 'Pending' })).toHaveAttribute('aria-selected', 'true');
  });
});
