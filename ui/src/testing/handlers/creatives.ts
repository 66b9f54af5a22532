import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../api';

// The asset library as the ads service answers it, with the requests recorded.

export const LOCAL_CREATIVES = [
  {
    id: 'cr-1',
    creativeKind: 'hsa_video',
    s3Url: 'https://cdn.example.test/cr-1.mp4',
    widthPx: 1920,
    heightPx: 1080,
    durationSeconds: 15,
    approvalStatus: 'draft',
    updatedAt: '2026-03-01T10:00:00Z',
  },
  {
    id: 'cr-2',
    creativeKind: 'hsa_headline',
    approvalStatus: 'rejected',
    rejectionReason: 'Text in image exceeds 20%',
    updatedAt: '2026-03-02T10:00:00Z',
  },
  {
    id: 'cr-3',
    amazonCreativeId: 'AMZ-CR-3',
    creativeKind: 'sd_image',
    s3Url: 'https://cdn.example.test/cr-3.png',
    widthPx: 600,
    heightPx: 500,
    approvalStatus: 'approved',
  },
];

export const platformAsset = (n: number, type = 'IMAGE') => ({
  assetId: `amzn1.assetlibrary.asset1.${n}`,
  assetType: type,
  status: 'ACTIVE',
  fileMetadata: { width: 1000 + n, height: 1000 },
});

export interface CreativeRequests {
  platformCursors: Array<string | null>;
  patched: Array<{ id: string; body: Record<string, unknown> }>;
  deleted: string[];
  uploadAddresses: URLSearchParams[];
  registered: Array<Record<string, unknown>>;
}

export interface CreativeScenario {
  local?: unknown[];
  /** Platform pages keyed by the cursor that asks for them ("" for the first). */
  platformPages?: Record<string, { assets: unknown[]; nextToken?: string }>;
  platformFails?: boolean;
  uploadAddress?: string;
}

export function creativeHandlers(scenario: CreativeScenario = {}) {
  const {
    local = LOCAL_CREATIVES,
    platformPages = { '': { assets: [platformAsset(1), platformAsset(2, 'VIDEO')] } },
    platformFails = false,
    uploadAddress = 'https://127.0.0.1:9443/upload/token-1',
  } = scenario;
  const requests: CreativeRequests = {
    platformCursors: [],
    patched: [],
    deleted: [],
    uploadAddresses: [],
    registered: [],
  };
  const handlers = [
    http.get(`${API_BASE}/ads/creatives`, () => HttpResponse.json(local)),
    http.patch(`${API_BASE}/ads/creatives/:id`, async ({ params, request }) => {
      const body = (await request.json()) as Record<string, unknown>;
      requests.patched.push({ id: String(params.id), body });
      return HttpResponse.json({ id: params.id, ...body });
    }),
    http.delete(`${API_BASE}/ads/creatives/:id`, ({ params }) => {
      requests.deleted.push(String(params.id));
      return new HttpResponse(null, { status: 204 });
    }),
    http.get(`${API_BASE}/ads/creatives/assets`, ({ request }) => {
      const cursor = new URL(request.url).searchParams.get('cursor');
      requests.platformCursors.push(cursor);
      if (platformFails)
        return HttpResponse.json({ message: 'Amazon Ads throttled' }, { status: 503 });
      return HttpResponse.json(platformPages[cursor ?? ''] ?? { assets: [] });
    }),
    http.get(`${API_BASE}/ads/creatives/media/upload-url`, ({ request }) => {
      requests.uploadAddresses.push(new URL(request.url).searchParams);
      return HttpResponse.json({ uploadUrl: uploadAddress });
    }),
    http.post(`${API_BASE}/ads/creatives/assets/register`, async ({ request }) => {
      requests.registered.push((await request.json()) as Record<string, unknown>);
      return HttpResponse.json({
        assetId: 'amzn1.assetlibrary.asset1.new',
        versionId: 'version_v1',
      });
    }),
    http.get(`${API_BASE}/ads/creatives/assets/:assetId`, () =>
      HttpResponse.json({
        assetVersionList: [
          {
            assetIdentifier: { version: 'version_v1' },
            assetStatus: 'FAILED',
            failedSpecChecks: [{ specProgramName: 'SB_BRAND_LOGO' }, { Program: 'SD_LOGO' }],
          },
        ],
      }),
    ),
  ];
  return { handlers, requests };
}
