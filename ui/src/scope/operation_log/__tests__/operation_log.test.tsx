import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { API_BASE } from '../../../api';
import { STORAGE_KEYS } from '../../../auth';
import { scopeHandlers } from '../../../testing/handlers/accounts';
import { server } from '../../../testing/msw_server';
import { renderWithProviders } from '../../../testing/render';
import { makeRecord } from '../../../testing/tokens';
import { AdsScopeProvider } from '../../ads_scope_provider';
import { changedFields, effectiveSource, visibleRecords, type AuditRecord } from '../audit_records';
import { OperationLogView } from '../operation_log_view';

const LOADED = { timeout: 8000 };

const RECORDS: AuditRecord[] = [
  {
    id: 1,
    entityKind: 'keyword',
    entityId: 'kw-7',
    action: 'updateBid',
    source: 'manual',
    performedAt: '2026-03-01T18:30:00Z',
    performedBy: 'Avery Lin',
    result: 'succeeded',
    beforeData: { bid: 0.5 },
    afterData: { bid: 0.6 },
  },
  {
    id: 2,
    entityKind: 'campaign',
    entityId: 'cmp-3',
    action: 'update',
    performedAt: '2026-03-01T10:00:00Z',
    beforeData: { state: 'paused', budgetAmount: 10, biddingStrategy: 'legacyForSales' },
    afterData: {
      state: 'enabled',
      budgetAmount: 12,
      biddingStrategy: 'autoForSales',
      source: 'automation',
    },
  },
  {
    id: 3,
    entityKind: 'campaign',
    entityId: 'cmp-4',
    action: 'sync',
    beforeData: { updatedAt: 1 },
    afterData: { updatedAt: 2 },
  },
  { id: 4, entityKind: 'ad_group', entityId: 'adg-9', action: 'update', source: 'ai' },
];

describe('audit record rules', () => {
  it.each<[string, AuditRecord, string]>([
    ['its own source', { id: 1, source: 'ai', afterData: { source: 'manual' } }, 'ai'],
    [
      'the after-data source, automation as rule',
      { id: 2, afterData: { source: 'automation' } },
      'rule',
    ],
    ['an explicit automation', { id: 3, source: 'automation' }, 'rule'],
    ['nothing at all', { id: 4 }, 'unknown'],
    ['a raw value', { id: 5, source: 'import' }, 'import'],
  ])('takes %s', (_name, record, source) => {
    expect(effectiveSource(record)).toBe(source);
  });

  it('compares the business fields by their JSON text, missing values as null', () => {
    expect(
      changedFields({
        id: 1,
        beforeData: { bid: 0.5, name: 'a', placementBidding: [{ p: 1 }], updatedAt: 1 },
        afterData: {
          bid: 0.5,
          name: null,
          placementBidding: [{ p: 2 }],
          state: 'paused',
          updatedAt: 2,
        },
      }),
    ).toEqual([
      { field: 'name', before: 'a', after: null },
      { field: 'state', before: null, after: 'paused' },
      { field: 'placementBidding', before: [{ p: 1 }], after: [{ p: 2 }] },
    ]);
    expect(changedFields({ id: 2, beforeData: null, afterData: undefined })).toEqual([]);
  });

  it('keeps unrecorded sources under All only and filters by id, kind and action', () => {
    const ids = (tab: Parameters<typeof visibleRecords>[1], text = '') =>
      visibleRecords(RECORDS, tab, text).map((r) => r.id);
    expect(ids('rule')).toEqual([2]);
    expect(ids('manual')).toEqual([1]);
    expect(ids('all')).toEqual([1, 2, 3, 4]);
    expect(ids('all', ' AD_GROUP ')).toEqual([4]);
    expect(ids('all', 'updatebid')).toEqual([1]);
  });
});

function showLog(props: { entityId?: string; entityKind?: string; embedded?: boolean } = {}) {
  sessionStorage.setItem(STORAGE_KEYS.tokens, JSON.stringify(makeRecord()));
  const router = createMemoryRouter(
    [
      {
        path: '*',
        element: (
          <AdsScopeProvider>
            <OperationLogView {...props} />
          </AdsScopeProvider>
        ),
      },
    ],
    { initialEntries: ['/operation-log?adAccountId=acct-1'] },
  );
  renderWithProviders(<RouterProvider router={router} />, { language: 'en-US' });
}

describe('the operation log view', { timeout: 30_000 }, () => {
  it('asks for the scope account and object, and shows the first two changed fields', async () => {
    const asked: string[] = [];
    server.use(
      ...scopeHandlers().handlers,
      http.get(`${API_BASE}/ads/audit-log`, ({ request }) => {
        asked.push(new URL(request.url).search);
        return HttpResponse.json(RECORDS);
      }),
    );
    showLog({ embedded: true, entityId: 'cmp-3', entityKind: 'campaign' });
    const table = await screen.findByRole('table', { name: 'Activity log' }, LOADED);
    expect(asked[0]).toBe('?accountId=acct-1&entityKind=campaign&entityId=cmp-3&limit=200');
    expect(screen.queryByRole('heading', { name: 'Activity log' })).toBeNull();

    const bid = within(table).getByRole('row', { name: /kw-7/ });
    expect(bid).toHaveTextContent('bid: 0.5 → 0.6');
    expect(bid).toHaveTextContent('succeeded · updateBid');
    const rule = within(table).getByRole('row', { name: /cmp-3/ });
    expect(rule).toHaveTextContent('Rules');
    expect(rule).toHaveTextContent('state: paused → enabled');
    expect(rule).toHaveTextContent('budgetAmount: 10 → 12');
    expect(rule).not.toHaveTextContent('biddingStrategy');
    expect(rule).toHaveTextContent('Recorded · update');
    const quiet = within(table).getByRole('row', { name: /cmp-4/ });
    expect(quiet).toHaveTextContent('Source not recorded');
    expect(within(quiet).getAllByRole('cell')[0]).toHaveTextContent('—');

    await userEvent.click(within(rule).getByRole('button', { name: 'Details' }));
    const details = await screen.findByRole('dialog', { name: 'Action details' }, LOADED);
    expect(details).toHaveTextContent('campaign · cmp-3');
    expect(details).toHaveTextContent('Performed by: Not recorded · Action: update');
    const changes = within(details).getByRole('table', { name: 'Changes' });
    expect(within(changes).getAllByRole('row')).toHaveLength(4);
    expect(changes).toHaveTextContent('biddingStrategylegacyForSalesautoForSales');
    await userEvent.keyboard('{Escape}');
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull(), LOADED);

    await userEvent.click(within(quiet).getByRole('button', { name: 'cmp-4' }));
    expect(
      await screen.findByText('No business field changes to display', {}, LOADED),
    ).toBeInTheDocument();
  });

  it('renders times in the chosen zone and offers a retry when loading fails', async () => {
    let fail = true;
    server.use(
      ...scopeHandlers().handlers,
      http.get(`${API_BASE}/ads/audit-log`, () =>
        fail ? HttpResponse.json({ message: 'down' }, { status: 503 }) : HttpResponse.json(RECORDS),
      ),
    );
    showLog();
    expect(await screen.findByText('Could not load logs', {}, LOADED)).toBeInTheDocument();
    expect(screen.getByRole('tab', { name: 'Rules' })).toBeInTheDocument();
    fail = false;
    await userEvent.click(screen.getByRole('button', { name: 'Retry' }));
    const table = await screen.findByRole('table', { name: 'Activity log' }, LOADED);
    await waitFor(
      () => expect(screen.getByTestId('log-zone')).toHaveTextContent('America/Los_Angeles'),
      LOADED,
    );
    // 18:30 UTC is 10:30 in Los Angeles in March (before daylight saving starts).
    expect(within(table).getByRole('row', { name: /kw-7/ })).toHaveTextContent('10:30:00');

    await userEvent.click(screen.getByRole('combobox', { name: 'Log time zone' }));
    await userEvent.click(await screen.findByRole('option', { name: 'Viewer time' }, LOADED));
    const viewer = Intl.DateTimeFormat().resolvedOptions().timeZone;
    expect(screen.getByTestId('log-zone')).toHaveTextContent(viewer);
    const shown = new Intl.DateTimeFormat('en-US', {
      timeStyle: 'medium',
      timeZone: viewer,
    }).format(new Date('2026-03-01T18:30:00Z'));
    expect(within(table).getByRole('row', { name: /kw-7/ })).toHaveTextContent(shown);

    await userEvent.click(screen.getByRole('tab', { name: 'AI proposal execution' }));
    expect(within(table).getAllByRole('row')).toHaveLength(2);
  });
});
