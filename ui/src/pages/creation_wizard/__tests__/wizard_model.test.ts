import { parseAsinList, parseKeywordList } from '../../../components/creation_inputs';
import {
  composeInput,
  creationTypeOf,
  defaultInput,
  isPlatformIdText,
  stepValid,
  withCampaignType,
  withTargeting,
  type CreationInput,
  type ParsedLists,
} from '../wizard_model';

const lists = (skuText = '', keywordText = '', asinText = ''): ParsedLists => ({
  skuText,
  keywords: parseKeywordList(keywordText, { defaultMatch: 'EXACT', defaultBid: '0.50' }),
  asins: parseAsinList(asinText),
});

const sp = (patch: Partial<CreationInput> = {}): CreationInput => ({
  ...defaultInput('sponsoredProducts', 'acct-1', '461', '2026-12-13'),
  name: 'Hoses',
  adGroupName: 'Group',
  ...patch,
});

describe('the wizard input', () => {
  it('starts with the defaults of its type', () => {
    expect(defaultInput('sponsoredProducts', 'a', 'p', '2026-12-13')).toMatchObject({
      budget: '10.00',
      bid: '0.50',
      currency: 'USD',
      startDate: '2026-12-13',
      strategy: 'LEGACY_FOR_SALES',
      targeting: 'auto',
    });
    expect(defaultInput('sponsoredBrands', 'a', 'p', 'd')).toMatchObject({
      strategy: 'MANUAL',
      targeting: 'keywords',
      brand: {},
    });
    expect(defaultInput('sponsoredDisplay', 'a', 'p', 'd').targeting).toBe('products');
    expect(creationTypeOf('sponsoredDisplay')).toBe('sponsoredDisplay');
    expect(creationTypeOf('video')).toBe('sponsoredProducts');
    expect(creationTypeOf(null)).toBe('sponsoredProducts');
  });

  it('resets what belongs to the old type or targeting', () => {
    const display = withCampaignType(
      sp({ categories: [{ categoryId: '1' }], displayVideo: { assetId: 'a', assetVersion: '1' } }),
      'sponsoredDisplay',
    );
    expect(display).toMatchObject({ targeting: 'products', strategy: 'MANUAL' });
    expect(display.categories).toBeUndefined();
    expect(display.displayVideo).toBeUndefined();
    expect(display.brand).toBeUndefined();

    const audiences = withTargeting({ ...display, categories: [{ categoryId: '1' }] }, 'audiences');
    expect(audiences.categories).toBeUndefined();
    expect(audiences.audiences).toEqual([
      { event: 'views', relation: 'exactProduct', lookback: 30 },
    ]);
  });

  it('sends only the lists the type and targeting use', () => {
    const sent = composeInput(
      sp({ targeting: 'keywords', endDate: '', portfolioId: '' }),
      lists(' SKU-1 \n\nSKU-2', 'hose\tPHRASE\t0.7', 'B000000001'),
    );
    expect(sent.skus).toEqual(['SKU-1', 'SKU-2']);
    expect(sent.keywords).toEqual([{ text: 'hose', match: 'PHRASE', bid: '0.7' }]);
    expect(sent.asins).toEqual([]);
    expect('endDate' in sent).toBe(false);
    expect('portfolioId' in sent).toBe(false);
    expect(composeInput(sp({ campaignType: 'sponsoredBrands' }), lists('SKU-1')).skus).toEqual([]);
  });
});

describe('the step rules', () => {
  it.each<[string, number, CreationInput, ParsedLists, boolean]>([
    ['a named campaign with a start', 0, sp(), lists(), true],
    ['a blank name', 0, sp({ name: '   ' }), lists(), false],
    ['no start date', 0, sp({ startDate: '' }), lists(), false],
    ['a positive budget', 1, sp({ budget: '0.01' }), lists(), true],
    ['a zero budget', 1, sp({ budget: '0' }), lists(), false],
    ['a budget that is no number', 1, sp({ budget: 'ten' }), lists(), false],
    ['automatic targeting with a SKU', 2, sp(), lists('SKU-1'), true],
    ['no SKU', 2, sp(), lists('  \n'), false],
    ['a blank ad group', 2, sp({ adGroupName: ' ' }), lists('SKU-1'), false],
    ['a zero bid', 2, sp({ bid: '0' }), lists('SKU-1'), false],
    ['keywords without any', 2, sp({ targeting: 'keywords' }), lists('SKU-1'), false],
    ['keywords', 2, sp({ targeting: 'keywords' }), lists('SKU-1', 'hose'), true],
    [
      'keywords with a line issue',
      2,
      sp({ targeting: 'keywords' }),
      lists('SKU-1', 'hose\nhose'),
      false,
    ],
    ['products with an ASIN', 2, sp({ targeting: 'products' }), lists('S', '', 'B000000001'), true],
    ['products with a bad ASIN', 2, sp({ targeting: 'products' }), lists('S', '', 'B01'), false],
    ['products without targets', 2, sp({ targeting: 'products' }), lists('S'), false],
    [
      'display categories alone',
      2,
      sp({
        campaignType: 'sponsoredDisplay',
        targeting: 'products',
        categories: [{ categoryId: '123' }],
      }),
      lists('S'),
      true,
    ],
    [
      'a ticked video without its version',
      2,
      sp({ displayVideo: { assetId: 'v-1', assetVersion: '' } }),
      lists('S'),
      false,
    ],
    [
      'an incomplete brand creative',
      2,
      sp({ campaignType: 'sponsoredBrands', targeting: 'keywords', brand: {} }),
      lists('', 'hose'),
      false,
    ],
    [
      'audiences',
      2,
      withTargeting(sp({ campaignType: 'sponsoredDisplay' }), 'audiences'),
      lists('S'),
      true,
    ],
    ['the review step has no next', 3, sp(), lists('S'), false],
  ])('%s', (_case, step, input, parsed, valid) => {
    expect(stepValid(step, input, parsed)).toBe(valid);
  });

  it('accepts platform ids of 1 to 64 digits only', () => {
    expect(isPlatformIdText('1')).toBe(true);
    expect(isPlatformIdText('9'.repeat(64))).toBe(true);
    expect(isPlatformIdText('9'.repeat(65))).toBe(false);
    expect(isPlatformIdText('12a')).toBe(false);
    expect(isPlatformIdText('')).toBe(false);
  });
});
