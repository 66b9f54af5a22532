import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../api';

export interface RecordedChildRequest {
  method: string;
  path: string;
  query: Record<string, string>;
  body: Record<string, unknown> | undefined;
}

export interface AdGroupRecord {
  id: string;
  name: string;
  campaignId: string;
  state: string;
  adAccountId: string;
  campaignType: string;
  defaultBid?: number | null;
}

export const adGroup = (fields: Partial<AdGroupRecord> = {}): AdGroupRecord => ({
  id: 'agp-100001',
  name: 'Core group',
  campaignId: 'cmp-1',
  state: 'enabled',
  adAccountId: 'us-1',
  campaignType: 'sponsoredProducts',
  defaultBid: 0.8,
  ...fields,
});

/** How the service answers a creation POST: a reply, or (undefined) a created record. */
export type CreationAnswer = (body: Record<string, unknown>) => Response | undefined;

/**
 * The ad-group list, the creation endpoints and the unresolved-attempt lists of the child
 * tables, recording what the page sent. `answer` decides each creation and settlement.
 */
export function childCreationService(
  options: {
    groups?: AdGroupRecord[];
    attempts?: Record<string, unknown>[];
    audienceAttempts?: Record<string, unknown>[];
    answer?: CreationAnswer;
  } = {},
) {
  const requests: RecordedChildRequest[] = [];
  let groups = options.groups ?? [];
  const record = async (request: Request) => {
    const url = new URL(request.url);
    const text = request.method === 'GET' ? '' : await request.text();
    const entry: RecordedChildRequest = {
      method: request.method,
      path: url.pathname.replace('/api/v1', ''),
      query: Object.fromEntries(url.searchParams),
      body: text === '' ? undefined : (JSON.parse(text) as Record<string, unknown>),
    };
    requests.push(entry);
    return entry;
  };
  const handlers = [
    http.get(`${API_BASE}/ads/ad-groups`, async ({ request }) => {
      const { query } = await record(request);
      return HttpResponse.json(
        groups.filter((g) => !query.campaignType || g.campaignType === query.campaignType),
      );
    }),
    http.get(`${API_BASE}/ads/product-target-creation-attempts`, async ({ request }) => {
      await record(request);
      return HttpResponse.json({ items: options.audienceAttempts ?? [] });
    }),
    http.get(`${API_BASE}/ads/creation-jobs/audiences`, () => HttpResponse.json({ items: [] })),
    http.get(`${API_BASE}/ads/:resource/creation-attempts`, async ({ request }) => {
      await record(request);
      return HttpResponse.json({ items: options.attempts ?? [] });
    }),
    http.post(`${API_BASE}/ads/:resource`, async ({ request }) => {
      const { body } = await record(request);
      const reply = options.answer?.(body ?? {});
      return reply ?? HttpResponse.json({ id: 'new-1', ...body }, { status: 201 });
    }),
  ];
  return {
    handlers,
    requests,
    /** The ad groups the service lists from now on. */
    setGroups(next: AdGroupRecord[]) {
      groups = next;
    },
  };
}
