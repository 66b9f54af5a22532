import type { CatalogProduct } from './records';

/** SKU mode for Sponsored Products and Display, ASIN mode for brand creatives. */
export type CatalogMode = 'sku' | 'asin';

export const MAX_SKUS = 20;
export const CATALOG_SEARCH_MAX = 128;

export const catalogValue = (product: CatalogProduct, mode: CatalogMode): string =>
  (mode === 'sku' ? product.sku : product.asin)?.trim() ?? '';

export function canTick(
  product: CatalogProduct,
  mode: CatalogMode,
  chosen: readonly string[],
  max: number,
): boolean {
  const value = catalogValue(product, mode);
  if (!product.selectable || value === '') return false;
  return chosen.includes(value) || chosen.length < max;
}

/** The chosen values after a tick: added once, removed on untick. */
export function toggleValue(chosen: readonly string[], value: string, on: boolean): string[] {
  if (!on) return chosen.filter((item) => item !== value);
  return chosen.includes(value) ? [...chosen] : [...chosen, value];
}

/** Only https images are shown: a product image must not pull content over plain http. */
export const showableImage = (url: string | undefined): string | undefined =>
  url !== undefined && url.startsWith('https://') ? url : undefined;
