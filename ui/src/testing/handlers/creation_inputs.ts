import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../api';

// The creation look-ups as the ads service answers them, with the requests recorded.

export interface CatalogRecord {
  id: string;
  sku: string;
  asin: string;
  title: string;
  imageUrl: string | null;
  selectable: boolean;
  lastSyncAt: string;
}

export function catalogProduct(n: number, over: Partial<CatalogRecord> = {}): CatalogRecord {
  const digits = String(n).padStart(8, '0');
  return {
    id: `p${n}`,
    sku: `NW-BPK-${String(n).padStart(4, '0')}`,
    asin: `B0${digits}`,
    title: `Northwind Hiking Backpack ${n}`,
    imageUrl: null,
    selectable: true,
    lastSyncAt: '2026-03-01T10:00:00.000Z',
    ...over,
  };
}

export const CATEGORY_SUGGESTIONS = [
  { id: '3407731', name: 'Hiking Backpacks', path: ['Sports & Outdoors', 'Camping & Hiking'] },
  { id: '3400651', name: 'Camping Tents', path: ['Sports & Outdoors', 'Camping & Hiking'] },
  { id: '3421331', name: 'Water Bottles', path: ['Sports & Outdoors', 'Accessories'] },
];

export const AUDIENCES = Array.from({ length: 12 }, (_, i) => ({
  id: String(418000000000000 + i),
  name: i % 2 === 0 ? `In-market Hiking Gear ${i}` : `Lifestyle Pet Parents ${i}`,
  path: ['In-market', 'Sports & Outdoors'],
  description: 'Shoppers interested in the outdoors.',
}));

export const BRANDS = [
  { brandEntityId: 'ENTITY1', brandName: 'Northwind', brandRegistryName: 'Northwind Outdoor' },
  { brandEntityId: 'ENTITY2', brandName: 'Lumen', brandRegistryName: null },
];

const storePage = (name: string, store = 'STORE1', brand = 'ENTITY1') => ({
  entityId: store,
  brandEntityId: brand,
  storePageUrl: `https://www.amazon.com/stores/page/${store}-${name.replace(/\W/g, '')}`,
  storePageName: name,
});

export const STORE_PAGES = [
  storePage('Home'),
  storePage('Best Sellers'),
  storePage('New Arrivals'),
  storePage('Trail & Camp'),
  storePage('Lumen Home', 'STORE2', 'ENTITY2'),
];

export interface CreationInputRequests {
  catalog: URLSearchParams[];
  categories: unknown[];
  productTargets: Array<Record<string, unknown>>;
  audiences: URLSearchParams[];
}

export interface CreationInputScenario {
  products?: CatalogRecord[];
  pageSize?: number;
  /** Answer every look-up with a server error. */
  failing?: boolean;
  categories?: typeof CATEGORY_SUGGESTIONS;
  suggestions?: Array<{ asin: string; themes: string[] }>;
}

const failure = () => HttpResponse.json({ message: 'catalogue unavailable' }, { status: 503 });

export function creationInputHandlers(scenario: CreationInputScenario = {}) {
  const {
    products = Array.from({ length: 25 }, (_, i) => catalogProduct(i + 1)),
    pageSize = 20,
    failing = false,
    categories = CATEGORY_SUGGESTIONS,
    suggestions = [],
  } = scenario;
  const requests: CreationInputRequests = {
    catalog: [],
    categories: [],
    productTargets: [],
    audiences: [],
  };
  const handlers = [
    http.get(`${API_BASE}/ads/creation-jobs/products`, ({ request }) => {
      const params = new URL(request.url).searchParams;
      requests.catalog.push(params);
      if (failing) return failure();
      const search = (params.get('search') ?? '').toLowerCase();
      const page = Number(params.get('page') ?? '1');
      const found = products.filter((p) =>
        [p.sku, p.asin, p.title].some((v) => v.toLowerCase().includes(search)),
      );
      const items = found.slice((page - 1) * pageSize, page * pageSize);
      return HttpResponse.json({ items, hasMore: page * pageSize < found.length });
    }),
    http.post(`${API_BASE}/ads/creation-jobs/category-recommendations`, async ({ request }) => {
      requests.categories.push(await request.json());
      return failing ? failure() : HttpResponse.json({ items: categories });
    }),
    http.post(`${API_BASE}/ads/creation-jobs/product-recommendations`, async ({ request }) => {
      const body = (await request.json()) as Record<string, unknown>;
      requests.productTargets.push(body);
      if (failing) return failure();
      const offset = body.cursor ? Number(String(body.cursor).slice(1)) : 0;
      const next = offset + 10;
      return HttpResponse.json({
        items: suggestions.slice(offset, next),
        nextCursor: next < suggestions.length ? `p${next}` : null,
      });
    }),
    http.get(`${API_BASE}/ads/brands`, () => (failing ? failure() : HttpResponse.json(BRANDS))),
    http.get(`${API_BASE}/ads/stores`, () =>
      failing ? failure() : HttpResponse.json(STORE_PAGES),
    ),
    http.post(`${API_BASE}/ads/stores/asins-by-url`, async ({ request }) => {
      const { url } = (await request.json()) as { url: string };
      const n = STORE_PAGES.findIndex((page) => page.storePageUrl === url);
      return HttpResponse.json({ asins: [`B0000000${n}1`, `B0000000${n}2`] });
    }),
    http.get(`${API_BASE}/ads/creation-jobs/audiences`, ({ request }) => {
      const params = new URL(request.url).searchParams;
      requests.audiences.push(params);
      if (failing) return failure();
      const search = (params.get('search') ?? '').toLowerCase();
      const offset = Number((params.get('nextToken') ?? 'p0').slice(1));
      const found = AUDIENCES.filter((a) => a.name.toLowerCase().includes(search));
      return HttpResponse.json({
        items: found.slice(offset, offset + 5),
        nextToken: offset + 5 < found.length ? `p${offset + 5}` : null,
      });
    }),
  ];
  return { handlers, requests };
}
