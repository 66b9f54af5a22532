import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../api';

/** A campaign as the campaign endpoints return it. */
export interface CampaignRecord {
  id: string;
  campaignName: string;
  campaignType: 'sponsoredProducts' | 'sponsoredBrands' | 'sponsoredDisplay';
  adAccountId: string;
  status: 'enabled' | 'paused' | 'archived';
  state: 'enabled' | 'paused' | 'archived';
  budgetAmount: number | string | null;
  updatedAt: string;
  platformCampaignId?: string;
  targetingType?: string;
  biddingStrategy?: string;
  startDate?: string;
  endDate?: string | null;
  metrics?: {
    impressions?: number;
    clicks?: number;
    orders?: number;
    spend?: number;
    sales?: number;
    ctr?: number;
    acos?: number;
    roas?: number;
  };
}

let serial = 0;

/** A campaign with believable figures whose ratios agree with its counts. */
export function campaign(fields: Partial<CampaignRecord> = {}): CampaignRecord {
  serial += 1;
  const impressions = 10_000 + serial * 137;
  const clicks = 120 + serial;
  const spend = 84.5 + serial;
  const sales = 320 + serial * 10;
  return {
    id: `cmp-${serial}`,
    campaignName: `Campaign ${serial}`,
    campaignType: 'sponsoredProducts',
    adAccountId: 'us-1',
    status: 'enabled',
    state: 'enabled',
    budgetAmount: 50,
    updatedAt: `2026-01-0${(serial % 9) + 1}T00:00:00Z`,
    platformCampaignId: String(9_000_000 + serial),
    targetingType: 'manual',
    biddingStrategy: 'legacyForSales',
    startDate: '2026-01-01',
    endDate: null,
    metrics: {
      impressions,
      clicks,
      orders: 9,
      spend,
      sales,
      ctr: clicks / impressions,
      acos: spend / sales,
      roas: sales / spend,
    },
    ...fields,
  };
}

/**
 * Named behaviours of the campaign endpoints:
 * - `ok`: every change is applied and confirmed by the platform (stale versions conflict);
 * - `localOnly`: changes are recorded by the service but not confirmed by the platform;
 * - `unknown`: the platform's answer never came: every bulk item is `unknown`;
 * - `withoutItems`: bulk answers carry counts but no items;
 * - `listFails`: the list answers 503;
 * - `bulkFails`: bulk calls answer 500.
 */
export type CampaignScenario =
  'ok' | 'localOnly' | 'unknown' | 'withoutItems' | 'listFails' | 'bulkFails';

export interface RecordedCampaignRequest {
  method: string;
  path: string;
  query: Record<string, string>;
  body: unknown;
}

const BULK_STATE: Record<string, CampaignRecord['status'] | undefined> = {
  pause: 'paused',
  resume: 'enabled',
  archive: 'archived',
};

/** The campaign endpoints over an in-memory list, recording every request. */
export function campaignService(initial: CampaignRecord[], scenario: CampaignScenario = 'ok') {
  let rows = initial.map((row) => ({ ...row }));
  const requests: RecordedCampaignRequest[] = [];
  let stamp = 0;
  const record = async (request: Request) => {
    const url = new URL(request.url);
    const text = request.method === 'GET' ? '' : await request.text();
    requests.push({
      method: request.method,
      path: url.pathname.replace('/api/v1', ''),
      query: Object.fromEntries(url.searchParams),
      body: text === '' ? undefined : (JSON.parse(text) as unknown),
    });
    return requests[requests.length - 1];
  };
  const touch = (row: CampaignRecord, change: Partial<CampaignRecord>) => {
    stamp += 1;
    Object.assign(row, change, {
      updatedAt: `2026-02-01T00:00:${String(stamp).padStart(2, '0')}Z`,
    });
  };
  const find = (id: unknown) => rows.find((row) => row.id === id);
  const notFound = () => HttpResponse.json({ message: 'campaign not found' }, { status: 404 });

  const handlers = [
    http.get(`${API_BASE}/ads/campaigns`, async ({ request }) => {
      const { query } = await record(request);
      if (scenario === 'listFails') return HttpResponse.json({ message: 'down' }, { status: 503 });
      return HttpResponse.json(
        rows.filter(
          (row) =>
            (!query.campaignType || row.campaignType === query.campaignType) &&
            (!query.state || row.state === query.state) &&
            (!query.accountId || row.adAccountId === query.accountId),
        ),
      );
    }),
    http.post(`${API_BASE}/ads/campaigns/bulk`, async ({ request }) => {
      const { body } = await record(request);
      if (scenario === 'bulkFails')
        return HttpResponse.json({ message: 'bulk down' }, { status: 500 });
      const {
        ids = [],
        action,
        payload = {},
      } = (body ?? {}) as {
        ids?: string[];
        action?: string;
        payload?: { expectedVersions?: Record<string, string>; budget?: number };
      };
      const items = ids.map((id) => {
        const row = find(id);
        if (!row) return { id, status: 'failed', platformConfirmed: false, error: 'not found' };
        if (scenario === 'unknown') return { id, status: 'unknown', platformConfirmed: false };
        const expected = payload.expectedVersions?.[id];
        if (expected !== undefined && expected !== row.updatedAt)
          return { id, status: 'failed', platformConfirmed: false, error: 'version conflict' };
        const state = BULK_STATE[action ?? ''];
        if (state) touch(row, { status: state, state });
        else if (action === 'updateBudget') touch(row, { budgetAmount: payload.budget ?? null });
        else return { id, status: 'skipped', platformConfirmed: false, error: 'unknown action' };
        return { id, status: 'succeeded', platformConfirmed: scenario !== 'localOnly' };
      });
      const count = (status: string) => items.filter((item) => item.status === status).length;
      const counts = {
        updated: count('succeeded'),
        failed: count('failed'),
        skipped: count('skipped'),
      };
      return HttpResponse.json(scenario === 'withoutItems' ? counts : { ...counts, items });
    }),
    http.post(`${API_BASE}/ads/campaigns/sync`, async ({ request }) => {
      await record(request);
      return HttpResponse.json({ synced: rows.length });
    }),
    http.patch(`${API_BASE}/ads/campaigns/:id/:action`, async ({ request, params }) => {
      await record(request);
      const row = find(params.id);
      if (!row) return notFound();
      const state =
        params.action === 'pause' ? 'paused' : params.action === 'resume' ? 'enabled' : null;
      if (!state) return notFound();
      touch(row, { status: state, state });
      return HttpResponse.json(row);
    }),
    http.patch(`${API_BASE}/ads/campaigns/:id`, async ({ request, params }) => {
      const { body } = await record(request);
      const row = find(params.id);
      if (!row) return notFound();
      touch(row, body as Partial<CampaignRecord>);
      return HttpResponse.json(row);
    }),
  ];
  return {
    handlers,
    requests,
    rows: () => rows,
    reset: (next: CampaignRecord[]) => {
      rows = next.map((row) => ({ ...row }));
    },
  };
}
