import { describe, expect, it } from 'vitest';
import {
  brandCreativeComplete,
  emptySubpages,
  withFormat,
  type BrandCreative,
} from '../brand_creative';

const ASINS = ['B000000001', 'B000000002', 'B000000003'];
const base: BrandCreative = {
  brandEntityId: 'ENTITY1',
  brandName: 'Northwind',
  headline: 'Shoes for every trail',
  logoAssetId: 'logo-1',
  landingPageUrl: 'https://www.example.com/stores/northwind',
};
const pages = ['a', 'b', 'c'].map((p, i) => ({
  pageTitle: `Page ${p}`,
  asin: ASINS[i],
  url: `https://www.example.com/stores/northwind/${p}`,
}));

describe('brandCreativeComplete', () => {
  it.each<[string, BrandCreative, boolean]>([
    [
      'collection with 3 ASINs and an image',
      { ...base, imageAssetId: 'img', productAsins: ASINS },
      true,
    ],
    [
      'format absent means collection',
      { ...base, imageAssetId: 'img', productAsins: ASINS.slice(0, 2) },
      false,
    ],
    [
      'collection with 2 ASINs',
      {
        ...base,
        format: 'productCollection',
        imageAssetId: 'img',
        productAsins: ASINS.slice(0, 2),
      },
      false,
    ],
    ['collection without an image', { ...base, productAsins: ASINS }, false],
    [
      'collection with a repeated ASIN',
      { ...base, imageAssetId: 'img', productAsins: [ASINS[0], ASINS[0], ASINS[1]] },
      false,
    ],
    [
      'collection with a malformed ASIN',
      { ...base, imageAssetId: 'img', productAsins: ['B1', ASINS[1], ASINS[2]] },
      false,
    ],
    ['no brand', { ...base, brandEntityId: '', imageAssetId: 'img', productAsins: ASINS }, false],
    [
      'blank headline',
      { ...base, headline: '  ', imageAssetId: 'img', productAsins: ASINS },
      false,
    ],
    [
      'headline of 50',
      { ...base, headline: 'h'.repeat(50), imageAssetId: 'img', productAsins: ASINS },
      true,
    ],
    [
      'headline of 51',
      { ...base, headline: 'h'.repeat(51), imageAssetId: 'img', productAsins: ASINS },
      false,
    ],
    [
      'brand name of 31',
      { ...base, brandName: 'n'.repeat(31), imageAssetId: 'img', productAsins: ASINS },
      false,
    ],
    [
      'no landing page',
      { ...base, landingPageUrl: '', imageAssetId: 'img', productAsins: ASINS },
      false,
    ],
    [
      'video with one ASIN',
      { brandEntityId: 'E', format: 'video', videoAssetId: 'v', productAsins: [ASINS[0]] },
      true,
    ],
    [
      'video with two ASINs',
      { brandEntityId: 'E', format: 'video', videoAssetId: 'v', productAsins: ASINS.slice(0, 2) },
      false,
    ],
    [
      'video without an asset',
      { brandEntityId: 'E', format: 'video', productAsins: [ASINS[0]] },
      false,
    ],
    ['brand video with no ASINs', { ...base, format: 'brandVideo', videoAssetId: 'v' }, true],
    [
      'brand video with 3 ASINs',
      { ...base, format: 'brandVideo', videoAssetId: 'v', productAsins: ASINS },
      true,
    ],
    [
      'brand video with 4 ASINs',
      { ...base, format: 'brandVideo', videoAssetId: 'v', productAsins: [...ASINS, 'B000000004'] },
      false,
    ],
    [
      'brand video without a logo',
      { ...base, logoAssetId: undefined, format: 'brandVideo', videoAssetId: 'v' },
      false,
    ],
    ['spotlight with three pages', { ...base, format: 'storeSpotlight', subpages: pages }, true],
    [
      'spotlight with the same page thrice',
      {
        ...base,
        format: 'storeSpotlight',
        subpages: pages.map((p) => ({ ...p, url: pages[0].url })),
      },
      false,
    ],
    [
      'spotlight with two pages',
      { ...base, format: 'storeSpotlight', subpages: pages.slice(0, 2) },
      false,
    ],
    [
      'spotlight with a blank title',
      {
        ...base,
        format: 'storeSpotlight',
        subpages: [{ ...pages[0], pageTitle: ' ' }, pages[1], pages[2]],
      },
      false,
    ],
    [
      'spotlight with a lower-case ASIN',
      {
        ...base,
        format: 'storeSpotlight',
        subpages: [{ ...pages[0], asin: 'b000000001' }, pages[1], pages[2]],
      },
      false,
    ],
    [
      'spotlight with empty subpages',
      { ...base, format: 'storeSpotlight', subpages: emptySubpages() },
      false,
    ],
  ])('%s', (_name, creative, complete) => {
    expect(brandCreativeComplete(creative)).toBe(complete);
  });

  it('a new format empties the ASINs and keeps the rest', () => {
    expect(withFormat({ ...base, productAsins: ASINS }, 'video')).toEqual({
      ...base,
      format: 'video',
      productAsins: [],
    });
  });
});
