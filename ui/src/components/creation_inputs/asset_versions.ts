// Which version of a creative asset a picker offers or a preview shows. Amazon reports each
// version's state and the spec checks it passed; only what it calls usable is offered.

export interface AssetVersion {
  assetIdentifier?: { version?: string | null } | null;
  assetStatus?: string | null;
  lastUpdatedTime?: string | number | null;
  storageLocationUrls?: { defaultUrl?: string | null } | null;
  url?: string | null;
  specCheckApprovedPrograms?: string[] | null;
  failedSpecChecks?: Array<{ specProgramName?: string | null }> | null;
}

export interface Asset {
  assetId: string;
  name?: string | null;
  assetType?: 'IMAGE' | 'VIDEO' | string | null;
  assetVersionList?: AssetVersion[] | null;
}

/** Programs that make a video usable as a Sponsored Display video creative. */
export const SD_VIDEO_PROGRAMS = ['SPONSORED_DISPLAY_LANDSCAPE_VIDEO', 'SPONSORED_DISPLAY_VIDEO'];

const versionOf = (version: AssetVersion) => version.assetIdentifier?.version ?? '';
const isActive = (version: AssetVersion) => version.assetStatus === 'ACTIVE';

function passes(version: AssetVersion, program: string): boolean {
  const approved = version.specCheckApprovedPrograms ?? [];
  const failed = (version.failedSpecChecks ?? []).some(
    (check) => check.specProgramName === program,
  );
  return approved.includes(program) && !failed;
}

/** The versions of a video a Sponsored Display creative may use, by version text. */
export function sdVideoVersions(asset: Asset): string[] {
  return (asset.assetVersionList ?? [])
    .filter((v) => isActive(v) && versionOf(v) !== '')
    .filter((v) => SD_VIDEO_PROGRAMS.some((program) => passes(v, program)))
    .map(versionOf);
}

const updatedAt = (version: AssetVersion): number => {
  const value = version.lastUpdatedTime;
  if (typeof value === 'number') return value;
  const parsed = typeof value === 'string' ? Date.parse(value) : NaN;
  return Number.isFinite(parsed) ? parsed : -Infinity;
};

/** Only plain https addresses without credentials are loaded into the window. */
export function safePreviewUrl(address: string | null | undefined): string | undefined {
  if (!address) return undefined;
  try {
    const url = new URL(address);
    return url.protocol === 'https:' && url.username === '' && url.password === ''
      ? url.href
      : undefined;
  } catch {
    return undefined;
  }
}

/**
 * The address a preview shows: the most recently updated active version (the given one when a
 * version is named), its default storage address or else its url, when that is safe to load.
 */
export function previewAddress(asset: Asset, version?: string): string | undefined {
  const chosen = (asset.assetVersionList ?? [])
    .filter((v) => isActive(v) && (version === undefined || versionOf(v) === version))
    .sort((a, b) => updatedAt(b) - updatedAt(a))[0];
  if (!chosen) return undefined;
  return safePreviewUrl(chosen.storageLocationUrls?.defaultUrl || chosen.url);
}
