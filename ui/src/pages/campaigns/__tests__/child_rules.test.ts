import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../api';
import { server } from '../../../testing/msw_server';
import { computeBid, type BidInputs } from '../bid_modes';
import { bulkKeywords } from '../children_client';
import { normaliseMatchType } from '../match_types';
import { shownViews, selectedView, WORKBENCH_VIEWS } from '../workbench_views';

const TEXTS = { noItems: 'no items', unconfirmed: 'unconfirmed' };

describe('keyword bulk answers', () => {
  it.each([
    [
      'an answer without items',
      () => HttpResponse.json({ updated: 2 }),
      { updated: 2, failed: 2, error: 'no items' },
    ],
    [
      'a failed call with a message',
      () => HttpResponse.json({ message: 'busy' }, { status: 503 }),
      { updated: 0, failed: 2, error: expect.stringMatching(/^API 503/) as string },
    ],
    ['a network failure', () => HttpResponse.error(), { updated: 0, failed: 2, error: undefined }],
  ])('turn %s into unknown outcomes, none successful', async (_case, answer, expected) => {
    let sent: unknown;
    server.use(
      http.post(`${API_BASE}/ads/keywords/bulk`, async ({ request }) => {
        sent = await request.json();
        return answer();
      }),
    );
    const result = await bulkKeywords(['k1', 'k2'], 'updateBid', { bid: 0.5 }, TEXTS);
    expect(sent).toEqual({
      ids: ['k1', 'k2'],
      action: 'updateBid',
      payload: { bid: 0.5 },
      returnItems: true,
    });
    expect(result).toMatchObject({
      updated: expected.updated,
      failed: expected.failed,
      skipped: 0,
    });
    expect(result.items?.map((item) => [item.id, item.status, item.platformConfirmed])).toEqual([
      ['k1', 'unknown', false],
      ['k2', 'unknown', false],
    ]);
    if (expected.error !== undefined) expect(result.items?.[0].error).toEqual(expected.error);
    else expect(result.items?.[0].error).toBeTruthy();
  });

  it('keeps the per-item answer when the service sends one', async () => {
    server.use(
      http.post(`${API_BASE}/ads/keywords/bulk`, () =>
        HttpResponse.json({
          updated: 1,
          failed: 0,
          skipped: 0,
          items: [{ id: 'k1', status: 'succeeded', platformConfirmed: true }],
        }),
      ),
    );
    const result = await bulkKeywords(['k1'], 'pause', undefined, TEXTS);
    expect(result.items).toEqual([{ id: 'k1', status: 'succeeded', platformConfirmed: true }]);
  });
});

describe('bid dialog arithmetic', () => {
  const base: BidInputs = {
    mode: 'fixed',
    price: '0.50',
    direction: 'down',
    magnitude: '10',
    targetAcos: '25',
  };
  it.each<[string, Partial<BidInputs>, number | null]>([
    ['a fixed bid', { price: '0.75' }, 0.75],
    ['a fixed bid at the minimum', { price: '0.02' }, 0.02],
    ['a fixed bid below the minimum is refused', { price: '0.01' }, null],
    ['a fixed bid with three decimals is refused', { price: '0.555' }, null],
    ['an empty fixed bid is refused', { price: '' }, null],
    ['10 % down', { mode: 'percent', currentBid: 1 }, 0.9],
    ['25 % up', { mode: 'percent', direction: 'up', magnitude: '25', currentBid: 0.8 }, 1],
    ['percent never below the minimum', { mode: 'percent', magnitude: '100', currentBid: 1 }, 0.02],
    ['percent needs a current bid', { mode: 'percent' }, null],
    ['percent out of range', { mode: 'percent', magnitude: '150', currentBid: 1 }, null],
    ['target ACoS', { mode: 'acos', currentBid: 1, currentAcos: 0.5 }, 0.5],
    ['target ACoS without a current ACoS', { mode: 'acos', currentBid: 1, currentAcos: 0 }, null],
    ['target ACoS without a current bid', { mode: 'acos', currentAcos: 0.3 }, null],
  ])('%s', (_case, inputs, expected) => {
    expect(computeBid({ ...base, ...inputs })).toBe(expected);
  });
});

describe('match types', () => {
  it.each([
    ['exact', 'exact'],
    ['PHRASE', 'phrase'],
    ['exact_negative', 'negativeExact'],
    ['negativeExact', 'negativeExact'],
    ['NEGATIVE_PHRASE', 'negativePhrase'],
    ['phrase_negative', 'negativePhrase'],
    ['odd_type', 'oddtype'],
  ])('%s reads as %s', (raw, normalised) => {
    expect(normaliseMatchType(raw)).toBe(normalised);
  });
});

describe('workbench views', () => {
  it('keeps views and inner tabs without content out, and falls back to the first view', () => {
    const views = shownViews('sb', (view, inner) => view !== 'creatives' || inner === 'ads');
    const creatives = views.find((view) => view.key === 'creatives');
    expect(creatives?.inner?.map((tab) => tab.key)).toEqual(['ads']);
    expect(selectedView(views, 'bogus').key).toBe('campaigns');
    expect(selectedView(views, null).key).toBe('campaigns');
    expect(selectedView(views, 'negative').key).toBe('negative');
  });

  it('gives Sponsored Display no keyword views', () => {
    const keys = WORKBENCH_VIEWS.sd.map((view) => view.key);
    expect(keys).not.toContain('negative');
    expect(keys).not.toContain('search-terms');
    expect(WORKBENCH_VIEWS.sd.flatMap((view) => view.inner ?? []).map((tab) => tab.key)).toEqual([
      'targets',
      'negative',
    ]);
  });
});
