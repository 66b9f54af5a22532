import { describe, expect, it } from 'vitest';
import {
  previewAddress,
  safePreviewUrl,
  sdVideoVersions,
  type AssetVersion,
} from '../asset_versions';

const version = (v: string, over: Partial<AssetVersion> = {}): AssetVersion => ({
  assetIdentifier: { version: v },
  assetStatus: 'ACTIVE',
  lastUpdatedTime: '2026-03-01T00:00:00Z',
  specCheckApprovedPrograms: ['SPONSORED_DISPLAY_LANDSCAPE_VIDEO'],
  failedSpecChecks: [],
  storageLocationUrls: { defaultUrl: `https://cdn.example.com/${v}.mp4` },
  ...over,
});

describe('sdVideoVersions', () => {
  it.each<[string, AssetVersion, boolean]>([
    ['active and approved', version('v1'), true],
    [
      'approved for the other SD program',
      version('v1', { specCheckApprovedPrograms: ['SPONSORED_DISPLAY_VIDEO'] }),
      true,
    ],
    ['not active', version('v1', { assetStatus: 'PROCESSING' }), false],
    ['no version', version('', {}), false],
    [
      'approved only for brands',
      version('v1', { specCheckApprovedPrograms: ['SPONSORED_BRANDS_VIDEO'] }),
      false,
    ],
    [
      'approved but failed for the same program',
      version('v1', {
        failedSpecChecks: [{ specProgramName: 'SPONSORED_DISPLAY_LANDSCAPE_VIDEO' }],
      }),
      false,
    ],
    [
      'failed for one program, approved for the other',
      version('v1', {
        specCheckApprovedPrograms: ['SPONSORED_DISPLAY_LANDSCAPE_VIDEO', 'SPONSORED_DISPLAY_VIDEO'],
        failedSpecChecks: [{ specProgramName: 'SPONSORED_DISPLAY_LANDSCAPE_VIDEO' }],
      }),
      true,
    ],
  ])('%s', (_name, v, offered) => {
    expect(sdVideoVersions({ assetId: 'a', assetVersionList: [v] })).toEqual(offered ? ['v1'] : []);
  });
});

describe('previewAddress', () => {
  const asset = {
    assetId: 'a',
    assetVersionList: [
      version('old', { lastUpdatedTime: '2026-01-01T00:00:00Z' }),
      version('new', { lastUpdatedTime: '2026-02-01T00:00:00Z' }),
      version('newest', { lastUpdatedTime: '2026-03-01T00:00:00Z', assetStatus: 'ARCHIVED' }),
      version('plain', {
        lastUpdatedTime: '2025-01-01T00:00:00Z',
        storageLocationUrls: null,
        url: 'https://cdn.example.com/plain.mp4',
      }),
    ],
  };

  it.each([
    ['the most recent active version', undefined, 'https://cdn.example.com/new.mp4'],
    ['the named version', 'old', 'https://cdn.example.com/old.mp4'],
    ['url when there is no default address', 'plain', 'https://cdn.example.com/plain.mp4'],
    ['nothing for an inactive version', 'newest', undefined],
    ['nothing for an unknown version', 'nope', undefined],
  ])('%s', (_name, v, address) => {
    expect(previewAddress(asset, v)).toBe(address);
  });
});

describe('safePreviewUrl', () => {
  it.each([
    ['https://cdn.example.com/a.png', 'https://cdn.example.com/a.png'],
    ['http://cdn.example.com/a.png', undefined],
    ['https://user:secret@cdn.example.com/a.png', undefined],
    ['https://user@cdn.example.com/a.png', undefined],
    ['javascript:alert(1)', undefined],
    ['not a url', undefined],
    [null, undefined],
  ])('%s', (address, safe) => {
    expect(safePreviewUrl(address)).toBe(safe);
  });
});
