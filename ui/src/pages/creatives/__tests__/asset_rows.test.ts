import {
  creativeChanges,
  platformRow,
  statusLabel,
  visibleRows,
  type LocalCreative,
} from '../asset_rows';
import { nextCursor, type PlatformPage } from '../creatives_client';

describe('platform asset rows', () => {
  it.each([
    [
      'the documented names',
      {
        assetId: 'amzn1.asset.1',
        assetType: 'VIDEO',
        storageLocationUrls: { defaultUrl: 'https://cdn/a.mp4' },
        fileMetadata: { width: 1920, height: 1080, duration: 15 },
        status: 'PROCESSING',
        updatedAt: '2026-03-01T10:00:00Z',
      },
      {
        id: 'amzn1.asset.1',
        amazonCreativeId: 'amzn1.asset.1',
        creativeKind: 'video',
        s3Url: 'https://cdn/a.mp4',
        widthPx: 1920,
        heightPx: 1080,
        durationSeconds: 15,
        approvalStatus: 'PROCESSING',
        updatedAt: '2026-03-01T10:00:00Z',
        platform: true,
      },
    ],
    [
      'the fallbacks: id, type, url, own sizes, approvalStatus, lastUpdatedTime',
      {
        id: 77,
        type: 'Image',
        url: 'https://cdn/b.png',
        width: 300,
        height: 200,
        approvalStatus: 'ACTIVE',
        lastUpdatedTime: 1772359200000,
      },
      {
        id: '77',
        creativeKind: 'image',
        s3Url: 'https://cdn/b.png',
        widthPx: 300,
        heightPx: 200,
        durationSeconds: null,
        approvalStatus: 'ACTIVE',
        updatedAt: '1772359200000',
      },
    ],
    [
      'the last fallbacks: assetUrl and the row names; no type reads as an image',
      {
        assetId: 'x',
        assetUrl: 'https://cdn/c.jpg',
        widthPx: 10,
        heightPx: 20,
        durationSeconds: 3,
      },
      {
        creativeKind: 'image',
        s3Url: 'https://cdn/c.jpg',
        widthPx: 10,
        heightPx: 20,
        durationSeconds: 3,
        approvalStatus: null,
      },
    ],
    [
      'a type that mentions video in any case',
      { assetId: 'y', type: 'brand_Video_ad' },
      { creativeKind: 'video' },
    ],
  ])('reads %s', (_case, asset, expected) => {
    expect(platformRow(asset)).toMatchObject(expected);
  });
});

describe('rows of a view', () => {
  const local: LocalCreative[] = [
    { id: 'l1', creativeKind: 'hsa_video', approvalStatus: 'draft' },
    { id: 'l2', creativeKind: 'hsa_headline', approvalStatus: 'approved' },
    { id: 'l3', amazonCreativeId: 'AMZ-9', creativeKind: 'sd_image', approvalStatus: 'rejected' },
  ];
  const platform = [platformRow({ assetId: 'p1', assetType: 'VIDEO', status: 'ACTIVE' })];
  const ids = (view: 'image' | 'video' | 'list', search = '') =>
    visibleRows(local, platform, view, search).map((row) => row.id);

  it.each([
    [
      'an hsa_video under Videos, with the platform videos after the local ones',
      'video',
      '',
      ['l1', 'p1'],
    ],
    ['an hsa_headline under Images', 'image', '', ['l2', 'l3']],
    ['everything in the list', 'list', '', ['l1', 'l2', 'l3', 'p1']],
    ['a search by Amazon id, case-insensitive', 'list', 'amz-9', ['l3']],
    ['a search by status', 'list', 'active', ['p1']],
    ['a search by kind', 'image', 'HEADLINE', ['l2']],
  ] as const)('shows %s', (_case, view, search, expected) => {
    expect(ids(view, search)).toEqual(expected);
  });
});

describe('status chips', () => {
  it.each([
    ['approved', { key: 'approved', color: 'green' }],
    ['rejected', { key: 'rejected', color: 'red' }],
    ['pending', { key: 'pending_review', color: 'gray' }],
    ['ACTIVE', { key: 'asset_available_ads_reviewed_separately', color: 'gray' }],
    ['INACTIVE', { key: 'asset_unavailable', color: 'gray' }],
    ['QUARANTINED', { raw: 'QUARANTINED', color: 'gray' }],
    [null, { key: 'unknown', color: 'gray' }],
  ])('%s', (status, expected) => {
    expect(statusLabel(status)).toEqual(expected);
  });
});

describe('the edit request', () => {
  const record: LocalCreative = {
    id: 'c1',
    creativeKind: 'image',
    s3Url: 'https://cdn/a.png',
    thumbnailUrl: null,
    widthPx: 600,
    heightPx: 400,
    durationSeconds: null,
  };
  const form = {
    creativeKind: 'image',
    s3Url: 'https://cdn/a.png',
    thumbnailUrl: '',
    widthPx: '600',
    heightPx: '400',
    durationSeconds: '',
  };
  it.each([
    ['nothing changed: the kind alone', {}, { creativeKind: 'image' }],
    [
      'a new kind and a new width as a number',
      { creativeKind: 'video', widthPx: '1280' },
      { creativeKind: 'video', widthPx: 1280 },
    ],
    [
      'an emptied text and an emptied number as null',
      { s3Url: '', heightPx: '' },
      { creativeKind: 'image', s3Url: null, heightPx: null },
    ],
    [
      'a duration entered where there was none',
      { durationSeconds: '15' },
      { creativeKind: 'image', durationSeconds: 15 },
    ],
  ])('%s', (_case, changed, expected) => {
    expect(creativeChanges(record, { ...form, ...changed })).toEqual(expected);
  });
});

describe('the next platform page', () => {
  const page = (nextToken: string | null): PlatformPage => ({ rows: [], nextToken });
  it.each([
    ['the last token', [page('t1')], 't1'],
    ['none after a page without a token', [page('t1'), page(null)], null],
    ['none when a page repeats an earlier token', [page('t1'), page('t2'), page('t1')], null],
    ['none when the last page repeats its own token', [page('t1'), page('t1')], null],
  ])('is %s', (_case, pages, expected) => {
    expect(nextCursor(pages)).toBe(expected);
  });
});
