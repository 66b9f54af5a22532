import { apiRequest, path, readList, withQuery } from '../../api';

/** A brand's logo asset, read from the field names Amazon's answers use. */
export interface BrandAsset {
  assetId: string;
  name: string | null;
  type: string | null;
  url: string | null;
  status: string | null;
  /** The asset as the service sent it, for the details dialog. */
  raw: unknown;
}

const text = (value: unknown): string | null =>
  typeof value === 'string' && value !== '' ? value : null;

const idText = (value: unknown): string | null =>
  typeof value === 'number' && Number.isFinite(value) ? String(value) : text(value);

export function brandAssetOf(raw: unknown): BrandAsset {
  const asset = (raw && typeof raw === 'object' ? raw : {}) as Record<string, unknown>;
  return {
    assetId: idText(asset.assetId) ?? idText(asset.id) ?? '',
    name: text(asset.name) ?? text(asset.assetName),
    type: text(asset.type) ?? text(asset.assetType),
    url: text(asset.url) ?? text(asset.s3Url),
    status: text(asset.status),
    raw,
  };
}

export async function fetchBrandAssets(
  accountId: string,
  brandEntityId: string,
): Promise<BrandAsset[]> {
  const answer = await apiRequest(
    withQuery(path`/ads/creatives/assets/by-brand/${brandEntityId}`, { accountId }),
  );
  const items = (answer as { items?: unknown } | null)?.items;
  return (Array.isArray(items) ? items : readList<unknown>(answer)).map(brandAssetOf);
}

// Product pages live on the marketplace's own domain.
const MARKETPLACE_DOMAINS: Record<string, string> = {
  ATVPDKIKX0DER: 'www.amazon.com',
  A2EUQ1WTGCTBG2: 'www.amazon.ca',
  A1AM78C64UM0Y8: 'www.amazon.com.mx',
  A2Q3Y263D00KWC: 'www.amazon.com.br',
  A1F83G8C2ARO7P: 'www.amazon.co.uk',
  A1PA6795UKMFR9: 'www.amazon.de',
  A13V1IB3VIYZZH: 'www.amazon.fr',
  APJ6JRA9NG5V4: 'www.amazon.it',
  A1RKKUPIHCS9HS: 'www.amazon.es',
  A1805IZSGTT6HS: 'www.amazon.nl',
  A2NODRKZP88ZB9: 'www.amazon.se',
  A1C3SOZRARQ6R3: 'www.amazon.pl',
  AMEN7PMS3EDWL: 'www.amazon.com.be',
  A33AVAJ2PDY3EV: 'www.amazon.com.tr',
  A2VIGQ35RCS4UG: 'www.amazon.ae',
  A17E79C6D8DWNP: 'www.amazon.sa',
  A21TJRUUN4KGV: 'www.amazon.in',
  A1VC38T7YXB528: 'www.amazon.co.jp',
  A39IBJ37TRP1C6: 'www.amazon.com.au',
  A19VAU5U5O7RUS: 'www.amazon.sg',
};

/** The product page of an ASIN in the scope's marketplace (the US one when it is unknown). */
export function productPageOf(asin: string, marketplaceId: string | null): string {
  const domain = (marketplaceId && MARKETPLACE_DOMAINS[marketplaceId]) || 'www.amazon.com';
  return `https://${domain}${path`/dp/${asin}`}`;
}

/** "0123456789abcdef…": long asset ids are cut for display. */
export const shortId = (id: string) => `${id.slice(0, 16)}…`;
