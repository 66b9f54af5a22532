import { clockText, hintOf, remainingText, restoredTask } from '../authorization_task';
import { storedTaskRecord, type StoredTask } from '../authorization_task';
import { filterRows, joinShops, pageOf, reportStateOf, siteOf } from '../shop_rows';

const REQUEST_43 = 'a'.repeat(40) + '_-Z';

describe('joining shops with accounts', () => {
  const shops = [
    { id: 's1', shopName: 'North', sellerId: 'A1', marketplace: 'ATVPDKIKX0DER', region: 'na' },
    { id: 's2', shopName: 'Maple', sellerId: 'B2', marketplace: 'A1F83G8C2ARO7P', region: 'uk' },
    { id: 's3', shopName: 'Cedar', sellerId: '', marketplace: 'XYZ' },
    { id: 's4', shopName: 'Pine', sellerId: 'D4' },
  ];
  const accounts = [
    { id: 1, shopId: 's1', isActive: true, authStatus: 'active' },
    { id: 2, shopId: 's2', isActive: true, authStatus: 'expired' },
    { id: 3, shopId: 's3', isActive: true },
  ];

  it.each([
    ['s1', true, 'US'],
    ['s2', false, 'UK'],
    ['s3', true, 'XYZ'],
    ['s4', false, '—'],
  ])('shop %s: connected %s, site %s', (id, connected, site) => {
    const row = joinShops(shops, accounts).find((r) => r.shop.id === id)!;
    expect(row.connected).toBe(connected);
    expect(row.site).toBe(site);
  });

  it('an inactive account is not connected whatever its status', () => {
    const [row] = joinShops([shops[0]], [{ id: 9, shopId: 's1', isActive: false }]);
    expect(row.connected).toBe(false);
    expect(siteOf({ id: 'x', shopName: 'x', region: 'de' })).toBe('DE');
  });

  it('filters by tab and by name, seller id and site', () => {
    const rows = joinShops(shops, accounts);
    expect(filterRows(rows, 'connected', '').map((r) => r.shop.id)).toEqual(['s1', 's3']);
    expect(filterRows(rows, 'pending', '').map((r) => r.shop.id)).toEqual(['s2', 's4']);
    expect(filterRows(rows, 'all', '  b2 ').map((r) => r.shop.id)).toEqual(['s2']);
    expect(filterRows(rows, 'all', 'us').map((r) => r.shop.id)).toEqual(['s1']);
  });

  it('pages by twenty and shows the last page for a page beyond it', () => {
    const many = Array.from({ length: 21 }, (_, i) => i);
    expect(pageOf(many, 1)).toMatchObject({ page: 1, pages: 2 });
    expect(pageOf(many, 1).rows).toHaveLength(20);
    expect(pageOf(many, 9)).toMatchObject({ page: 2, pages: 2, rows: [20] });
    expect(pageOf([], 3)).toMatchObject({ page: 1, pages: 1, rows: [] });
  });
});

describe('the report state of an account', () => {
  it.each([
    [[], 'noHistory', null],
    [
      [
        { status: 'completed', updatedAt: 5 },
        { status: 'failed', updatedAt: 9 },
      ],
      'failed',
      5,
    ],
    [[{ status: 'delayed', updatedAt: '2026-01-02T00:00:00Z' }], 'pending', null],
    [
      [
        { status: 'mystery', updatedAt: 3 },
        { status: 'completed', updatedAt: 'bad' },
      ],
      'unknown',
      null,
    ],
    [
      [
        { status: 'completed', updatedAt: -4 },
        { status: 'waiting', updatedAt: 1 },
      ],
      'pending',
      null,
    ],
  ])('%j reads as %s', (tasks, state, lastImport) => {
    expect(reportStateOf(tasks)).toMatchObject({ state, lastImport, queueUnavailable: false });
  });

  it('notes an unavailable queue on any task', () => {
    const state = reportStateOf([
      { status: 'completed', updatedAt: 2 },
      { status: 'waiting', updatedAt: 1, queueUnavailable: true },
    ]);
    expect(state).toEqual({ state: 'completed', queueUnavailable: true, lastImport: 2 });
  });
});

describe('the followed authorization', () => {
  it('shows whole seconds left rounded up as minutes and two-digit seconds', () => {
    expect(remainingText(61_200, 0)).toBe('1:02');
    expect(remainingText(1_000, 5_000)).toBe('0:00');
    expect(clockText(600)).toBe('10:00');
  });

  it.each<[string, unknown, boolean]>([
    ['a valid task', { shopId: 's1', requestId: REQUEST_43, expiresAt: 1, mode: 'manual' }, true],
    ['a 42-character id', { shopId: 's1', requestId: 'a'.repeat(42), expiresAt: 1 }, false],
    ['a foreign character', { shopId: 's1', requestId: 'a'.repeat(42) + '.', expiresAt: 1 }, false],
    ['a numeric shop', { shopId: 7, requestId: REQUEST_43, expiresAt: 1 }, false],
    ['an expiry as text', { shopId: 's1', requestId: REQUEST_43, expiresAt: '1' }, false],
  ])('restores %s only when it is well formed', (_name, stored, restored) => {
    sessionStorage.setItem('ads.authorization.org-9', JSON.stringify(stored));
    const task = restoredTask(storedTaskRecord('org-9').read());
    expect(task !== null).toBe(restored);
    if (task) expect(task).toMatchObject({ status: 'awaiting_seller', mode: 'manual' });
  });

  it('keeps the task per organisation, "none" without one', () => {
    const stored: StoredTask = { shopId: 's', requestId: REQUEST_43, expiresAt: 2, mode: 'seller' };
    storedTaskRecord(null).write(stored);
    expect(sessionStorage.getItem('ads.authorization.none')).toBe(JSON.stringify(stored));
  });

  it.each([
    [{ status: 'failed', message: 'declined', mode: 'seller' }, { text: 'declined' }],
    [{ status: 'failed', mode: 'seller' }, { key: 'unified.failedHint' }],
    [{ status: 'awaiting_seller', mode: 'manual' }, { key: 'unified.manualHint' }],
    [{ status: 'awaiting_consent', mode: 'seller' }, { key: 'unified.waitHint' }],
    [{ status: 'awaiting_seller', mode: 'seller' }, { key: 'unified.sellerHint' }],
    [{ status: 'launch_failed', mode: 'manual' }, { key: 'unified.launchFailedHint' }],
  ] as const)('explains %j', (state, hint) => {
    const task = { shopId: 's', requestId: REQUEST_43, expiresAt: 0, ...state };
    expect(hintOf(task)).toEqual(hint);
  });
});
