import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../api';
import { BRANDS } from './creation_inputs';

// Brands, store pages and brand logos as the ads service answers them, with the requests recorded.

export const STORES = [
  {
    storeName: 'Northwind Store',
    entityId: 'STORE1',
    brandEntityId: 'ENTITY1',
    storePageId: 'SP-HOME',
    storePageUrl: 'https://www.amazon.com/stores/page/STORE1-Home',
    storePageName: 'Home',
    state: 'active',
  },
  {
    storeName: 'Lumen Store',
    entityId: 'STORE2',
    brandEntityId: 'ENTITY2',
    storePageId: 'SP-DRAFT',
    state: 'draft',
  },
];

export const BRAND_LOGOS = [
  {
    assetId: 'amzn1.assetlibrary.asset1.0123456789abcdef',
    name: 'Northwind logo',
    assetType: 'IMAGE',
    s3Url: 'https://cdn.example.test/logo.png',
    status: 'AVAILABLE',
  },
];

export interface StoreRequests {
  brands: URLSearchParams[];
  stores: URLSearchParams[];
  logos: string[];
  lookups: Array<Record<string, unknown>>;
}

export interface StoreScenario {
  brandsFail?: boolean;
  lookup?: { asins: string[]; storePageId?: string };
}

export function storeHandlers(scenario: StoreScenario = {}) {
  const {
    brandsFail = false,
    lookup = { asins: ['B0TRAIL001', 'B0TRAIL002'], storePageId: 'SP-HOME' },
  } = scenario;
  const requests: StoreRequests = { brands: [], stores: [], logos: [], lookups: [] };
  const handlers = [
    http.get(`${API_BASE}/ads/brands`, ({ request }) => {
      requests.brands.push(new URL(request.url).searchParams);
      return brandsFail
        ? HttpResponse.json({ message: 'brand registry unavailable' }, { status: 503 })
        : HttpResponse.json(BRANDS);
    }),
    http.get(`${API_BASE}/ads/stores`, ({ request }) => {
      requests.stores.push(new URL(request.url).searchParams);
      return HttpResponse.json(STORES);
    }),
    http.get(`${API_BASE}/ads/creatives/assets/by-brand/:brand`, ({ params }) => {
      requests.logos.push(String(params.brand));
      return HttpResponse.json(params.brand === 'ENTITY1' ? BRAND_LOGOS : []);
    }),
    http.post(`${API_BASE}/ads/stores/asins-by-url`, async ({ request }) => {
      requests.lookups.push((await request.json()) as Record<string, unknown>);
      return HttpResponse.json(lookup);
    }),
  ];
  return { handlers, requests };
}
