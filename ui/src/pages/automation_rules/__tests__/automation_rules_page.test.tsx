import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { API_BASE, type AutomationRule } from '../../../api';
import { demoAccountHandlers } from '../../../testing/handlers/accounts';
import { server } from '../../../testing/msw_server';
import { renderScopedPage } from '../../../testing/scoped_page';
import AutomationRulesPage from '../automation_rules_page';

const LOADED = { timeout: 8000 };
const ENTRY = '/automation?adAccountId=us-1';
const ALL_SCOPES = [
  'ads:campaign:read',
  'ads:campaign:manage',
  'ads:automation:create',
  'ads:automation:manage',
  'ads:automation:act',
  'ads:automation:delete',
];

const rule = (name: string, isEnabled: boolean, dryRun: boolean): AutomationRule => ({
  id: name,
  ruleName: name,
  scopeKind: 'keyword',
  scopeFilter: { accountId: 'us-1' },
  condition: {
    combinator: 'all',
    conditions: [{ metric: 'acos', operator: 'gt', threshold: 30 }],
    period_days: 7,
  },
  action: {
    kind: 'decrease_bid',
    params: { value: 15, dryRun, version: 2, protection: { maxChanges: 20, cooldownHours: 24 } },
  },
  isEnabled,
  updatedAt: `v-${name}`,
});

function serveRules(rules: AutomationRule[]) {
  const patches: Array<{ id: string; body: unknown }> = [];
  const created: unknown[] = [];
  server.use(
    ...demoAccountHandlers(),
    http.get(`${API_BASE}/ads/automation-rules`, () => HttpResponse.json(rules)),
    http.get(`${API_BASE}/ads/automation-rules/executions`, () => HttpResponse.json([])),
    http.get(`${API_BASE}/ads/campaigns`, () => HttpResponse.json([])),
    http.patch(`${API_BASE}/ads/automation-rules/:id`, async ({ params, request }) => {
      patches.push({ id: String(params.id), body: await request.json() });
      return HttpResponse.json({});
    }),
    http.post(`${API_BASE}/ads/automation-rules`, async ({ request }) => {
      created.push(await request.json());
      return HttpResponse.json({ id: 'new' });
    }),
  );
  return { patches, created };
}

const renderPage = (entry = ENTRY) =>
  renderScopedPage(
    [
      { path: '/automation', element: <AutomationRulesPage /> },
      { path: '/bid-rules', element: <AutomationRulesPage /> },
      { path: '/ad-accounts', element: null },
    ],
    entry,
    ALL_SCOPES,
  );

const rowOf = async (name: string) => {
  const table = await screen.findByRole('table', { name: 'Rule list' }, LOADED);
  return within(table).findByRole('row', { name: new RegExp(name) }, LOADED);
};

describe('automation rules page', () => {
  afterEach(() => vi.useRealTimers());

  // Which control moves a rule from which state: the switch, or the confirmed mode dialog.
  it.each([
    ['disabled simulation', false, true, 'switch', { isEnabled: true }],
    ['enabled simulation', true, true, 'switch', { isEnabled: false }],
    ['enabled live', true, false, 'switch', { isEnabled: false }],
    ['disabled live', false, false, 'switch', { mode: 'live', isEnabled: true, confirmed: true }],
    [
      'disabled simulation',
      false,
      true,
      'mode',
      { mode: 'live', isEnabled: true, confirmed: true },
    ],
    ['enabled simulation', true, true, 'mode', { mode: 'live', isEnabled: true, confirmed: true }],
    ['enabled live', true, false, 'mode', { mode: 'dry_run', isEnabled: true, confirmed: true }],
    ['disabled live', false, false, 'mode', { mode: 'dry_run', isEnabled: false, confirmed: true }],
  ] as const)('from %s the %s sends its update', async (name, enabled, dryRun, control, body) => {
    const { patches } = serveRules([rule(name, enabled, dryRun)]);
    const user = userEvent.setup();
    renderPage();
    const row = await rowOf(name);
    if (control === 'switch') await user.click(within(row).getByRole('switch'));
    else await user.click(within(row).getByRole('button', { name: 'Execution mode' }));

    if ('mode' in body) {
      const dialog = await screen.findByRole('dialog', { name: 'Execution mode' }, LOADED);
      const confirm = within(dialog).getByRole('button', {
        name: 'I checked the account, rule and safeguards and confirm this mode',
      });
      // Nothing goes out before the box is ticked.
      expect(confirm).toBeDisabled();
      await user.click(within(dialog).getByRole('checkbox'));
      await user.click(confirm);
    }
    await waitFor(() => expect(patches).toHaveLength(1), LOADED);
    expect(patches[0]).toEqual({ id: name, body: { ...body, expectedVersion: `v-${name}` } });
  });

  it('keeps an enabled rule out of the editor and a rule of an older version out of mode changes', async () => {
    const old = { ...rule('Old', false, true), action: { kind: 'pause', params: { version: 1 } } };
    serveRules([rule('Running', true, true), old]);
    renderPage();
    expect(within(await rowOf('Running')).getByRole('button', { name: 'Edit' })).toBeDisabled();
    const oldRow = await rowOf('Old');
    expect(within(oldRow).getByRole('button', { name: 'Edit' })).toBeEnabled();
    expect(within(oldRow).getByRole('button', { name: 'Execution mode' })).toBeDisabled();
  });

  it('refuses a template rule with an empty adjustment percent, naming the field, and sends nothing', async () => {
    const { created } = serveRules([]);
    const user = userEvent.setup();
    renderPage();
    await user.click(await screen.findByRole('tab', { name: 'Templates' }, LOADED));
    await user.click(await screen.findByRole('button', { name: 'Scale' }, LOADED));
    const dialog = await screen.findByRole('dialog', { name: 'New Rule' }, LOADED);
    await user.clear(within(dialog).getByRole('textbox', { name: 'Adjustment percent' }));
    await user.click(within(dialog).getByRole('button', { name: 'Create' }));
    expect(await screen.findByText('Adjustment percent: Enter a number', {}, LOADED)).toBeVisible();
    expect(created).toEqual([]);

    await user.type(within(dialog).getByRole('textbox', { name: 'Adjustment percent' }), '12');
    await user.click(within(dialog).getByRole('button', { name: 'Create' }));
    await waitFor(() => expect(created).toHaveLength(1), LOADED);
    expect(created[0]).toMatchObject({
      ruleName: 'Scale — ACoS above 30% over the last 7 days',
      scopeKind: 'keyword',
      scopeFilter: { accountId: 'us-1' },
      condition: {
        conditions: [{ metric: 'acos', operator: 'gt', threshold: 30 }],
        period_days: 7,
      },
      action: { kind: 'decrease_bid', params: { value: 12 } },
      isEnabled: false,
    });
  });

  it('shows the next evaluation in the scope zone and moves it on at the hour', async () => {
    // 10:59:40 in Los Angeles, the zone of the scope's account.
    vi.useFakeTimers({ toFake: ['Date', 'setTimeout', 'clearTimeout'], shouldAdvanceTime: true });
    vi.setSystemTime(new Date('2026-03-02T18:59:40Z'));
    serveRules([rule('Hourly', true, true)]);
    renderPage();
    const next = await within(await rowOf('Hourly')).findByTestId('next-evaluation', {}, LOADED);
    expect(next).toHaveTextContent('11:00:00');
    await vi.advanceTimersByTimeAsync(30_000);
    await waitFor(() => expect(next).toHaveTextContent('12:00:00'), LOADED);
  });

  it('lists only keyword bid rules as strategies and starts a new one as a keyword bid decrease', async () => {
    const pause = { ...rule('Keyword pause', false, true), action: { kind: 'pause', params: {} } };
    const campaign = { ...rule('Campaign rule', false, true), scopeKind: 'campaign' };
    serveRules([rule('Lower bids', false, true), pause, campaign]);
    const user = userEvent.setup();
    renderPage('/bid-rules?adAccountId=us-1');
    const table = await screen.findByRole('table', { name: 'Strategy list' }, LOADED);
    await within(table).findByRole('row', { name: /Lower bids/ }, LOADED);
    expect(within(table).getAllByRole('row')).toHaveLength(2);
    expect(screen.queryByRole('tab', { name: 'Templates' })).not.toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'New strategy' }));
    const dialog = await screen.findByRole('dialog', { name: 'New Rule' }, LOADED);
    expect(within(dialog).getByRole('combobox', { name: 'Scope' })).toHaveValue('Keyword');
    expect(within(dialog).getByRole('combobox', { name: 'Action' })).toHaveValue('Lower Bid');
  });
});
