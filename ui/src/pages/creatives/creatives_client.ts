import { apiRequest, path, readList, withQuery } from '../../api';
import { platformRow, type AssetRow, type LocalCreative } from './asset_rows';

/** Platform assets asked for per page. */
export const PLATFORM_PAGE_SIZE = 100;

export interface PlatformPage {
  rows: AssetRow[];
  nextToken: string | null;
}

const objectOf = (value: unknown): Record<string, unknown> =>
  value && typeof value === 'object' && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : {};

const textOrNull = (value: unknown): string | null =>
  typeof value === 'string' && value !== '' ? value : null;

export async function fetchLocalCreatives(accountId: string): Promise<LocalCreative[]> {
  const answer = await apiRequest(withQuery('/ads/creatives', { accountId }));
  const items = objectOf(answer).items;
  return (Array.isArray(items) ? items : readList<unknown>(answer))
    .map(objectOf)
    .filter((record) => record.id !== undefined && record.id !== null)
    .map((record) => ({ ...record, id: String(record.id) }) as LocalCreative);
}

/** One page of the account's platform assets; the service answers a list or an envelope. */
export async function fetchPlatformPage(
  accountId: string,
  cursor: string | null,
): Promise<PlatformPage> {
  const answer = await apiRequest(
    withQuery('/ads/creatives/assets', { accountId, pageSize: PLATFORM_PAGE_SIZE, cursor }),
  );
  const envelope = objectOf(answer);
  const list = Array.isArray(answer)
    ? answer
    : Array.isArray(envelope.assets)
      ? envelope.assets
      : Array.isArray(envelope.items)
        ? envelope.items
        : [];
  return {
    rows: list.map((asset) => platformRow(objectOf(asset))),
    nextToken: textOrNull(envelope.nextToken),
  };
}

/**
 * The cursor of the page after `pages`: the last page's token, unless an earlier page already
 * returned it, so a service repeating itself cannot make the list load for ever.
 */
export function nextCursor(pages: readonly PlatformPage[]): string | null {
  const last = pages[pages.length - 1];
  const token = last?.nextToken ?? null;
  if (token === null) return null;
  return pages.slice(0, -1).some((page) => page.nextToken === token) ? null : token;
}

export function updateCreative(id: string, changes: Record<string, unknown>): Promise<unknown> {
  return apiRequest(path`/ads/creatives/${id}`, {
    method: 'PATCH',
    body: JSON.stringify(changes),
  });
}

export function deleteCreative(id: string): Promise<unknown> {
  return apiRequest(path`/ads/creatives/${id}`, { method: 'DELETE' });
}

/** The pre-signed address for one file, or null when the answer names none. */
export async function fetchUploadAddress(
  accountId: string,
  filename: string,
  contentType: string,
): Promise<string | null> {
  const answer = objectOf(
    await apiRequest(
      withQuery('/ads/creatives/media/upload-url', { accountId, filename, contentType }),
    ),
  );
  return textOrNull(answer.uploadUrl) ?? textOrNull(answer.url);
}

export interface AssetRegistration {
  accountId: string;
  url: string;
  name: string;
  assetType: 'IMAGE' | 'VIDEO';
  brandEntityId: string;
  assetSubTypeList: string[];
}

export interface RegisteredAsset {
  assetId: string;
  versionId: string | null;
}

export async function registerAsset(registration: AssetRegistration): Promise<RegisteredAsset> {
  const answer = objectOf(
    await apiRequest('/ads/creatives/assets/register', {
      method: 'POST',
      body: JSON.stringify(registration),
    }),
  );
  return {
    assetId: textOrNull(answer.assetId) ?? String(answer.assetId ?? ''),
    versionId: textOrNull(answer.versionId),
  };
}

export function fetchAsset(accountId: string, assetId: string): Promise<unknown> {
  return apiRequest(withQuery(path`/ads/creatives/assets/${assetId}`, { accountId }));
}
