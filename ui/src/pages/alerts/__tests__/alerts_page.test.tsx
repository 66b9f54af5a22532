import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../api';
import { demoAccountHandlers } from '../../../testing/handlers/accounts';
import { server } from '../../../testing/msw_server';
import { renderScopedPage } from '../../../testing/scoped_page';
import AlertsPage from '../alerts_page';
import type { AlertRule } from '../alerts_client';
import { canSave, DEFAULT_RULE } from '../rule_form';

const LOADED = { timeout: 8000 };
const ENTRY = '/alerts?adAccountId=us-1&from=2026-01-01&to=2026-01-07';

const RULE: AlertRule = {
  id: 'alr-4',
  ruleName: 'Spend watch',
  metric: 'spend',
  operator: 'gt',
  threshold: '100',
  windowHours: 168,
  level: 'warning',
  enabled: true,
  channel: 'in_app',
  accountId: 'us-1',
};

describe('the rule form', () => {
  it.each([
    ['a threshold of 0', true, { threshold: '0' }],
    ['a ratio as a decimal', true, { threshold: '0.30' }],
    ['a negative threshold', false, { threshold: '-1' }],
    ['an empty threshold', false, { threshold: '' }],
    ['digits followed by letters', false, { threshold: '12abc' }],
    ['a name of spaces', false, { ruleName: '   ' }],
  ])('%s can be saved: %s', (_why, ok, patch) => {
    expect(canSave({ ...DEFAULT_RULE, ruleName: 'Watch', ...patch }, true)).toBe(ok);
  });

  it('is never saved unchecked', () => {
    expect(canSave({ ...DEFAULT_RULE, ruleName: 'Watch' }, false)).toBe(false);
  });
});

function serveRules() {
  const sent: unknown[] = [];
  server.use(
    ...demoAccountHandlers(),
    http.get(`${API_BASE}/ads/alert-configs`, () => HttpResponse.json([RULE])),
    http.patch(`${API_BASE}/ads/alert-configs/:id`, async ({ request }) => {
      const body = await request.json();
      sent.push(body);
      return HttpResponse.json(body);
    }),
  );
  return sent;
}

describe('the alerts page', { timeout: 30_000 }, () => {
  it('lists the rule and edits it within the limits, asking for the check after every change', async () => {
    const sent = serveRules();
    renderScopedPage([{ path: '/alerts', element: <AlertsPage /> }], ENTRY, [
      'ads:alert:read',
      'ads:alert:manage',
    ]);
    const table = await screen.findByRole('table', { name: 'Alert configuration' }, LOADED);
    const row = within(table).getByRole('row', { name: /Spend watch/ });
    expect(row).toHaveTextContent('Spend Greater than 100');
    expect(row).toHaveTextContent('7 days');
    expect(row).toHaveTextContent('In-app notification');
    expect(row).toHaveTextContent('Enable');

    await userEvent.click(within(row).getByRole('button', { name: 'Edit' }));
    const dialog = await screen.findByRole('dialog', { name: 'Edit alert' }, LOADED);
    expect(within(dialog).getByRole('combobox', { name: 'Lookback window' })).toHaveValue('7 days');
    expect(dialog).toHaveTextContent('Enter ratios as decimals: for 30% ACOS, enter 0.30.');
    const save = within(dialog).getByRole('button', { name: 'Save alert' });
    const check = within(dialog).getByRole('checkbox', { name: /I have checked the account/ });
    expect(save).toBeDisabled();
    await userEvent.click(check);
    expect(save).toBeEnabled();

    const threshold = within(dialog).getByRole('textbox', { name: 'Threshold' });
    await userEvent.clear(threshold);
    await userEvent.type(threshold, '-1');
    expect(check).not.toBeChecked();
    await userEvent.click(check);
    expect(save).toBeDisabled();
    await userEvent.clear(threshold);
    await userEvent.type(threshold, '0');
    await userEvent.click(check);
    await userEvent.click(save);
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull(), LOADED);
    expect(sent).toEqual([{ ...RULE, threshold: '0', accountId: 'us-1' }]);
  });
});
