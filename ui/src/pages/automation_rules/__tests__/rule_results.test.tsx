import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { API_BASE, type RuleExecution } from '../../../api';
import { demoAccountHandlers } from '../../../testing/handlers/accounts';
import { server } from '../../../testing/msw_server';
import { renderScopedPage } from '../../../testing/scoped_page';
import AutomationRulesPage from '../automation_rules_page';

const LOADED = { timeout: 8000 };
const SCOPES = ['ads:campaign:read', 'ads:automation:manage', 'ads:automation:act'];

const renderPage = () =>
  renderScopedPage(
    [{ path: '/automation', element: <AutomationRulesPage /> }],
    '/automation?adAccountId=us-1',
    SCOPES,
  );

const execution = (id: string, status: string): RuleExecution => ({
  id,
  entityId: 'rule-1',
  ruleName: 'Trim bids',
  performedAt: '2026-03-02T10:00:00Z',
  afterData: {
    objectName: `kw ${id}`,
    objectId: id,
    patch: { state: 'paused' },
    observed: status === 'confirmed' ? { state: 'paused', bid: 0.5 } : null,
    status,
  },
});

const rowTexts = (table: HTMLElement) =>
  within(table)
    .getAllByRole('row')
    .slice(1)
    .map((row) =>
      within(row)
        .getAllByRole('cell')
        .map((cell) => cell.textContent),
    );

describe('rule results', () => {
  it('shows a dry run: pause for a null result, a block before a cap, both bids otherwise', async () => {
    server.use(
      ...demoAccountHandlers(),
      http.get(`${API_BASE}/ads/automation-rules`, () =>
        HttpResponse.json([{ id: 'rule-1', ruleName: 'Trim bids', isEnabled: false }]),
      ),
      http.post(`${API_BASE}/ads/automation-rules/:id/evaluate`, () =>
        HttpResponse.json({
          affectedCount: 3,
          totalChecked: 40,
          action: 'pause',
          hits: [
            { entityId: 'kw-1', name: 'towel', before: 0.8, after: null },
            { entityId: 'kw-2', before: 1, after: 0.9, limited: true, blockedReason: 'Cooldown' },
            { entityId: 'kw-3', name: 'mat', before: 1, after: 0.9, limited: true },
          ],
        }),
      ),
    );
    const user = userEvent.setup();
    renderPage();
    await user.click(await screen.findByRole('button', { name: 'Preview matches' }, LOADED));
    const dialog = await screen.findByRole(
      'dialog',
      { name: 'Evaluation Result (Dry Run)' },
      LOADED,
    );
    expect(dialog).toHaveTextContent('Matches3');
    expect(dialog).toHaveTextContent('Total checked40');
    expect(rowTexts(within(dialog).getByRole('table'))).toEqual([
      ['towel', '0.80', 'Pause', 'Preview checks passed'],
      ['kw-2', '1.00', '0.90', 'Cooldown'],
      ['mat', '1.00', '0.90', 'Adjustment capped by safeguards'],
    ]);
  });

  it('reconciles an unknown execution once and says what the platform showed', async () => {
    const reconciled: string[] = [];
    server.use(
      ...demoAccountHandlers(),
      http.get(`${API_BASE}/ads/automation-rules`, () => HttpResponse.json([])),
      http.get(`${API_BASE}/ads/automation-rules/executions`, () =>
        HttpResponse.json([execution('e-1', 'unknown'), execution('e-2', 'confirmed')]),
      ),
      http.post(
        `${API_BASE}/ads/automation-rules/:ruleId/executions/:id/reconcile`,
        async ({ params, request }) => {
          expect(await request.json()).toEqual({ confirmed: true });
          reconciled.push(`${String(params.ruleId)}/${String(params.id)}`);
          return HttpResponse.json({ ...execution('e-1', 'reconciled_different') });
        },
      ),
    );
    const user = userEvent.setup();
    renderPage();
    await user.click(await screen.findByRole('tab', { name: 'Execution history' }, LOADED));
    const table = await screen.findByRole('table', { name: 'Automation executions' }, LOADED);
    expect(rowTexts(table).map((row) => row.slice(1))).toEqual([
      ['Trim bids', 'kw e-1', 'Paused', 'Unknown outcome', '—', 'Reconcile and disable rule'],
      ['Trim bids', 'kw e-2', 'Paused', 'Platform confirmed', 'Paused · Bid: 0.50 USD', ''],
    ]);
    await user.click(within(table).getByRole('button', { name: 'Reconcile and disable rule' }));
    expect(
      await screen.findByText(
        'Current values differ. The rule is disabled; review before enabling it again.',
        {},
        LOADED,
      ),
    ).toBeVisible();
    await waitFor(() => expect(reconciled).toEqual(['rule-1/e-1']));
  });

  it('refuses to reconcile an execution that names no rule instead of sending it', async () => {
    const reconciled: string[] = [];
    server.use(
      ...demoAccountHandlers(),
      http.get(`${API_BASE}/ads/automation-rules`, () => HttpResponse.json([])),
      http.get(`${API_BASE}/ads/automation-rules/executions`, () =>
        HttpResponse.json([{ ...execution('e-1', 'unknown'), entityId: ' ' }]),
      ),
      http.post(
        `${API_BASE}/ads/automation-rules/:ruleId/executions/:id/reconcile`,
        ({ params }) => {
          reconciled.push(String(params.id));
          return HttpResponse.json(execution('e-1', 'reconciled_match'));
        },
      ),
    );
    const user = userEvent.setup();
    renderPage();
    await user.click(await screen.findByRole('tab', { name: 'Execution history' }, LOADED));
    const table = await screen.findByRole('table', { name: 'Automation executions' }, LOADED);
    await user.click(within(table).getByRole('button', { name: 'Reconcile and disable rule' }));
    expect(await screen.findByText(/This execution names no rule/, {}, LOADED)).toBeVisible();
    expect(reconciled).toEqual([]);
  });
});
