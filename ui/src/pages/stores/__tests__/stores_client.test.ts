import { brandAssetOf, productPageOf } from '../stores_client';

describe('brand logo records', () => {
  it.each([
    [
      'the short names',
      { assetId: 'a1', name: 'Logo', type: 'LOGO', url: 'https://cdn/l.png', status: 'active' },
      { assetId: 'a1', name: 'Logo', type: 'LOGO', url: 'https://cdn/l.png', status: 'active' },
    ],
    [
      'the long names as fallbacks',
      { id: 42, assetName: 'Logo', assetType: 'IMAGE', s3Url: 'https://cdn/l.png' },
      { assetId: '42', name: 'Logo', type: 'IMAGE', url: 'https://cdn/l.png', status: null },
    ],
    ['nothing usable', null, { assetId: '', name: null, type: null, url: null, status: null }],
  ])('read %s', (_case, raw, expected) => {
    expect(brandAssetOf(raw)).toMatchObject(expected);
  });
});

describe('product page links', () => {
  it.each([
    ['the US marketplace', 'ATVPDKIKX0DER', 'https://www.amazon.com/dp/B0TRAIL001'],
    ['the German marketplace', 'A1PA6795UKMFR9', 'https://www.amazon.de/dp/B0TRAIL001'],
    ['the Japanese marketplace', 'A1VC38T7YXB528', 'https://www.amazon.co.jp/dp/B0TRAIL001'],
    ['an unknown marketplace, on the US site', 'XX', 'https://www.amazon.com/dp/B0TRAIL001'],
    ['no marketplace, on the US site', null, 'https://www.amazon.com/dp/B0TRAIL001'],
  ])('go to %s', (_case, marketplace, expected) => {
    expect(productPageOf('B0TRAIL001', marketplace)).toBe(expected);
  });

  it('encode an ASIN that is not one, so it cannot leave the product path', () => {
    expect(productPageOf('../x?y', null)).toBe('https://www.amazon.com/dp/..%2Fx%3Fy');
  });
});
