import { isAsinText } from './decimal_text';

export const BRAND_FORMATS = [
  'productCollection',
  'video',
  'brandVideo',
  'storeSpotlight',
] as const;
export type BrandFormat = (typeof BRAND_FORMATS)[number];

export interface StoreSubpage {
  pageTitle: string;
  asin: string;
  url: string;
}

export interface BrandCreative {
  /** Product collection when absent. */
  format?: BrandFormat;
  brandEntityId?: string;
  brandName?: string;
  headline?: string;
  logoAssetId?: string;
  imageAssetId?: string;
  videoAssetId?: string;
  productAsins?: string[];
  landingPageUrl?: string;
  subpages?: StoreSubpage[];
}

export const BRAND_NAME_MAX = 30;
export const HEADLINE_MAX = 50;
export const PAGE_TITLE_MAX = 128;
export const SPOTLIGHT_PAGES = 3;

export const formatOf = (creative: BrandCreative): BrandFormat =>
  creative.format ?? 'productCollection';

/** How many advertised ASINs the catalogue picker may choose for a format. */
export const maxBrandAsins = (format: BrandFormat) => (format === 'video' ? 1 : 3);

const filled = (value: string | undefined): value is string =>
  value !== undefined && value.trim() !== '';

const charCount = (text: string) => [...text].length;

function asinsWellFormed(asins: readonly string[]): boolean {
  return asins.every(isAsinText) && new Set(asins).size === asins.length;
}

function spotlightComplete(subpages: readonly StoreSubpage[] | undefined): boolean {
  if (!subpages || subpages.length !== SPOTLIGHT_PAGES) return false;
  const urls = new Set(subpages.map((page) => page.url.trim()));
  if (urls.size !== SPOTLIGHT_PAGES) return false;
  return subpages.every(
    (page) =>
      filled(page.url) &&
      filled(page.pageTitle) &&
      charCount(page.pageTitle) <= PAGE_TITLE_MAX &&
      isAsinText(page.asin),
  );
}

/**
 * Whether a Sponsored Brands creative has everything its format needs. Texts over their limits
 * and malformed or repeated ASINs count as incomplete too, since Amazon would refuse them.
 */
export function brandCreativeComplete(creative: BrandCreative): boolean {
  if (!filled(creative.brandEntityId)) return false;
  const format = formatOf(creative);
  const asins = creative.productAsins ?? [];
  if (!asinsWellFormed(asins)) return false;
  if (format === 'video') return filled(creative.videoAssetId) && asins.length === 1;
  if (
    !filled(creative.logoAssetId) ||
    !filled(creative.headline) ||
    !filled(creative.landingPageUrl)
  )
    return false;
  if (charCount(creative.headline) > HEADLINE_MAX) return false;
  if (creative.brandName !== undefined && charCount(creative.brandName) > BRAND_NAME_MAX)
    return false;
  switch (format) {
    case 'storeSpotlight':
      return spotlightComplete(creative.subpages);
    case 'brandVideo':
      return filled(creative.videoAssetId) && asins.length <= 3;
    case 'productCollection':
      return filled(creative.imageAssetId) && asins.length === 3;
  }
}

/** A new format keeps the brand and texts but starts with no ASINs. */
export function withFormat(creative: BrandCreative, format: BrandFormat): BrandCreative {
  return { ...creative, format, productAsins: [] };
}

/** Three empty subpages: what a newly chosen store landing page starts with. */
export const emptySubpages = (): StoreSubpage[] =>
  Array.from({ length: SPOTLIGHT_PAGES }, () => ({ pageTitle: '', asin: '', url: '' }));
