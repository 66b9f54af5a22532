import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../api';
import { demoAccountHandlers } from '../../../testing/handlers/accounts';
import { server } from '../../../testing/msw_server';
import { renderScopedPage } from '../../../testing/scoped_page';
import SnapshotsPage from '../snapshots_page';

const LOADED = { timeout: 8000 };
const MANAGE = ['ads:snapshot:read', 'ads:snapshot:manage', 'ads:campaign:manage'];

const entry = (id: string, status: string, pushedFields: string[] = []) => ({
  id,
  performedAt: '2026-01-08T10:00:00.000Z',
  entityId: 'cmp-1',
  performedBy: 'Ops Lead',
  afterData: { snapshotId: 'snap-1', status, pushedFields, localOnlyFields: [] },
});

function serveHistory(reconciledAs: string) {
  const reconciled: string[] = [];
  let settled = false;
  server.use(
    ...demoAccountHandlers(),
    http.get(`${API_BASE}/ads/campaigns`, () =>
      HttpResponse.json([{ id: 'cmp-1', campaignName: 'Towels exact' }]),
    ),
    http.get(`${API_BASE}/ads/snapshots`, () => HttpResponse.json([])),
    http.get(`${API_BASE}/ads/snapshots/history`, () =>
      HttpResponse.json([
        entry('rst-2', settled ? reconciledAs : 'unknown'),
        entry('rst-1', 'confirmed', ['budgetAmount', 'placementBidding']),
      ]),
    ),
    http.post(`${API_BASE}/ads/snapshots/:snapshot/restores/:id/reconcile`, ({ params }) => {
      reconciled.push(`${String(params.snapshot)}/${String(params.id)}`);
      settled = true;
      return HttpResponse.json(entry('rst-2', reconciledAs));
    }),
  );
  return reconciled;
}

describe('restore history', () => {
  it.each([
    [
      'reconciled_match',
      'Current platform values match the restore target. Reconciliation recorded.',
      'Reconciled: current values match',
    ],
    [
      'reconciled_different',
      'Current platform values differ from the restore target. Local observations updated; preview again.',
      'Reconciled: current values differ',
    ],
  ])('reconciles an unknown restore that ends %s', async (status, message, result) => {
    const reconciled = serveHistory(status);
    const user = userEvent.setup();
    renderScopedPage(
      [{ path: '/snapshots', element: <SnapshotsPage /> }],
      '/snapshots?adAccountId=us-1',
      MANAGE,
    );
    await user.click(await screen.findByText('Restore history', undefined, LOADED));
    const table = await screen.findByRole('table', { name: 'Snapshot restore history' }, LOADED);
    const [, unknown, confirmed] = within(table).getAllByRole('row');
    expect(unknown).toHaveTextContent('Unknown outcome');
    expect(confirmed).toHaveTextContent('Acknowledged');
    expect(confirmed).toHaveTextContent('Budget、Placement adjustments');
    expect(confirmed).toHaveTextContent('Towels exact');
    // A settled restore offers nothing to reconcile.
    expect(within(confirmed).queryByRole('button')).not.toBeInTheDocument();

    await user.click(
      within(unknown).getByRole('button', { name: 'Read-only platform reconciliation' }),
    );
    expect(await screen.findByRole('status')).toHaveTextContent(message);
    expect(reconciled).toEqual(['snap-1/rst-2']);
    await waitFor(() => expect(within(table).getAllByRole('row')[1]).toHaveTextContent(result));
  });
});
