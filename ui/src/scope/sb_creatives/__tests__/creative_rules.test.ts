import { describe, expect, it } from 'vitest';
import {
  addAsin,
  addSubpage,
  canMoveTo,
  creativeBody,
  EMPTY_FORM,
  formFrom,
  moveBack,
  moveTo,
  FIRST_PAGE,
  rejectionText,
  reviewTone,
  validateCreative,
  type CreativeForm,
} from '../creative_rules';

const page = (n: number) => ({ pageTitle: `Page ${n}`, url: `https://example.com/${n}` });
const brand: CreativeForm = {
  ...EMPTY_FORM,
  brandName: 'Tavrin',
  brandLogoAssetId: 'logo-1',
  videoAssetId: 'video-1',
};

describe('creative checks', () => {
  it.each([
    ['brandVideo', brand, null, 'creative:sb.validate.accountRequired'],
    ['brandVideo', { ...brand, brandName: '  ' }, 'a1', 'creative:sb.validate.brandNameRequired'],
    [
      'brandVideo',
      { ...brand, videoAssetId: '', brandLogoAssetId: '' },
      'a1',
      'creative:sb.validate.videoAssetRequired',
    ],
    ['brandVideo', brand, 'a1', 'creative:sb.validate.asinMin1'],
    ['brandVideo', { ...brand, asins: ['B000000001'] }, 'a1', null],
    ['productCollection', { ...brand, asins: ['B1'] }, 'a1', 'creative:sb.validate.asinExactly3'],
    [
      'productCollection',
      { ...brand, asins: ['B1', 'B2', 'B3', 'B4'] },
      'a1',
      'creative:sb.validate.asinExactly3',
    ],
    ['productCollection', { ...brand, asins: ['B1', 'B2', 'B3'] }, 'a1', null],
    [
      'storeSpotlight',
      { ...brand, subpages: [page(1), page(2)] },
      'a1',
      'ui:store_spotlight_requires_at_least_3_subpages',
    ],
    ['storeSpotlight', { ...brand, subpages: [page(1), page(2), page(3)] }, 'a1', null],
    ['video', { ...EMPTY_FORM, videoAssetId: ' ' }, 'a1', 'ui:video_asset_id_is_required'],
  ] as const)('%s %# answers %s', (type, form, account, expected) => {
    expect(validateCreative(type, form as CreativeForm, account)).toBe(expected);
  });

  it('sends asset ids with a capital ID, as entered, leaving out empty optional ones', () => {
    const form = { ...brand, customImageAssetId: ' ', asins: ['B1', 'B2', 'B3'] };
    expect(creativeBody('productCollection', form, 'a1', 'ad-1')).toEqual({
      accountId: 'a1',
      adId: 'ad-1',
      brandName: 'Tavrin',
      brandLogoAssetID: 'logo-1',
      asins: ['B1', 'B2', 'B3'],
    });
    expect(
      creativeBody('storeSpotlight', { ...brand, subpages: [page(1)] }, 'a1', 'ad-1').subpages,
    ).toEqual([{ pageTitle: 'Page 1', storePageUrl: 'https://example.com/1' }]);
    expect(creativeBody('video', brand, 'a1', 'ad-1')).toEqual({
      accountId: 'a1',
      adId: 'ad-1',
      videoAssetIds: ['video-1'],
    });
  });

  it('prefills from a version, taking a subpage address from url or storePageUrl', () => {
    const form = formFrom({
      headline: 'Hi',
      videoAssetIds: ['v1', 'v2'],
      subpages: [
        { pageTitle: 'A', storePageUrl: 'https://s/a' },
        { pageTitle: 'B', url: 'https://u/b' },
      ],
    });
    expect(form.videoAssetId).toBe('v1');
    expect(form.headlineText).toBe('Hi');
    expect(form.subpages).toEqual([
      { pageTitle: 'A', url: 'https://s/a' },
      { pageTitle: 'B', url: 'https://u/b' },
    ]);
  });
});

describe('list editors', () => {
  it('lists an ASIN trimmed and in capitals, ignores an empty entry and refuses a repeat', () => {
    expect(addAsin([], '  b0abc12345 ')).toEqual({ asins: ['B0ABC12345'] });
    expect(addAsin(['B0ABC12345'], 'b0abc12345')).toEqual({
      error: 'creative:sb.fields.asinExists',
    });
    expect(addAsin([], '   ')).toBeNull();
  });

  it('needs both a page title and an address for a subpage', () => {
    expect(addSubpage([], ' ', 'https://x')).toEqual({
      error: 'creative:sb.validate.pageFieldsRequired',
    });
    expect(addSubpage([], ' Home ', ' https://x ')).toEqual({
      subpages: [{ pageTitle: 'Home', url: 'https://x' }],
    });
  });
});

describe('review and paging', () => {
  it.each([
    [{ creativeStatus: 'PUBLISHED' }, 'success'],
    [{ moderationStatus: 'approved' }, 'success'],
    [{ creativeStatus: 'REJECTED_BY_MODERATION' }, 'danger'],
    [{ creativeStatus: 'PENDING_MODERATION' }, 'warning'],
    [{}, 'warning'],
  ] as const)('%j reviews as %s', (version, tone) => {
    expect(reviewTone(version)).toBe(tone);
  });

  it('joins reasons by their text, message or reason', () => {
    expect(
      rejectionText({ reasons: ['Blurry logo', { message: 'Claim' }, { reason: 'Size' }] }),
    ).toBe('Blurry logo；Claim；Size');
    expect(rejectionText({ rejectionReason: 'One', reasons: ['Two'] })).toBe('One');
    expect(rejectionText({ reasons: [] })).toBeNull();
  });

  it('moves on only to a token that is new, and back along the visited ones', () => {
    expect(canMoveTo(FIRST_PAGE, null)).toBe(false);
    expect(canMoveTo(FIRST_PAGE, 'o1')).toBe(true);
    const second = moveTo(FIRST_PAGE, 'o1');
    expect(canMoveTo(second, 'o1')).toBe(false);
    const third = moveTo(second, 'o2');
    expect(canMoveTo(third, 'o1')).toBe(false);
    expect(moveBack(third)).toEqual(second);
    expect(moveBack(moveBack(third))).toEqual(FIRST_PAGE);
  });
});
