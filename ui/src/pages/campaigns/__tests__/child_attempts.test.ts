import { ApiError } from '../../../api';
import { makeAccessToken } from '../../../testing/tokens';
import {
  attemptBelongs,
  attemptKey,
  attemptRecord,
  attemptUserId,
  isDefinitive,
  isPlatformId,
  ownerKey,
  requestLabel,
  resourceOfListKey,
} from '../child_attempts';

const apiError = (status: number, body?: unknown) =>
  new ApiError(status, '/ads/keywords', body === undefined ? '' : JSON.stringify(body), '');

describe('definitive outcomes', () => {
  it.each([
    ['422', apiError(422, { message: 'bad' }), true],
    ['400, 401, 403 and 404 alike', apiError(404), true],
    ['500', apiError(500, { message: 'down' }), false],
    ['409', apiError(409, { message: 'busy' }), false],
    ['422 whose status is unknown', apiError(422, { status: 'unknown' }), false],
    ['502 whose status is rejected', apiError(502, { status: 'rejected' }), true],
    ['a network failure', new TypeError('Failed to fetch'), false],
  ])('%s is definitive: %s', (_case, error, definitive) => {
    expect(isDefinitive(error)).toBe(definitive);
  });
});

describe('attempt records', () => {
  beforeEach(() => sessionStorage.clear());

  it('are keyed by owner and list key as JSON lists', () => {
    const owner = ownerKey({ orgId: 'org-1', userId: 'u1', adAccountId: 'a1', profileId: 'p1' });
    expect(owner).toBe('["ads-audience-attempt","org-1","u1","a1","p1"]');
    expect(attemptKey(owner, 'sp-keywords')).toBe(
      '["ads-child-attempt","[\\"ads-audience-attempt\\",\\"org-1\\",\\"u1\\",\\"a1\\",\\"p1\\"]","sp-keywords"]',
    );
  });

  it.each([
    [makeAccessToken({ sub: 'u7' }), 'u7'],
    [makeAccessToken({ sub: '', userId: 'u8' }), 'u8'],
    ['not-a-token', 'unavailable'],
    [null, 'unavailable'],
  ])('name the user of %s as %s', (token, user) => {
    expect(attemptUserId(token)).toBe(user);
  });

  it.each(['{not json', '"text"', '{"keywordText":"x"}', '{"requestKey":""}'])(
    'read %s as none',
    (stored) => {
      sessionStorage.setItem('k', stored);
      expect(attemptRecord('k').read()).toBeNull();
    },
  );
});

describe('which table an attempt belongs to', () => {
  const SP = 'sponsoredProducts';
  const attempt = (request: Record<string, unknown>, campaignType = SP) => ({
    id: 'att-1',
    campaignType,
    request: { requestKey: 'k', ...request },
  });
  it.each([
    ['sp-keywords', attempt({ isNegative: false }), true],
    ['sp-keywords', attempt({ isNegative: false }, 'sponsoredBrands'), false],
    ['sp-negative-keywords', attempt({ isNegative: true }), true],
    ['sp-negative-keywords', attempt({ isNegative: true, level: 'campaign' }), false],
    ['sp-campaign-negative-keywords', attempt({ level: 'campaign' }), true],
    ['sd-targets', attempt({ category: { categoryId: '1' } }, 'sponsoredDisplay'), false],
    ['sd-refined-targets', attempt({ category: { categoryId: '1' } }, 'sponsoredDisplay'), true],
    ['sp-ad-groups', attempt({ name: 'G' }), true],
  ])('%s takes %o: %s', (listKey, item, belongs) => {
    const tableType = listKey.startsWith('sd') ? 'sponsoredDisplay' : SP;
    expect(attemptBelongs(listKey, tableType, item)).toBe(belongs);
  });

  it.each([
    ['sp-keywords', 'keywords'],
    ['sb-campaign-negative-keywords', 'keywords'],
    ['sd-ad-groups', 'ad-groups'],
    ['sp-product-ads', 'product-ads'],
    ['sd-refined-targets', 'product-targets'],
  ])('%s creates in %s', (listKey, resource) => {
    expect(resourceOfListKey(listKey)).toBe(resource);
  });

  it.each([
    [{ name: 'G', keywordText: 'k' }, 'G'],
    [{ sku: 'S-1', asin: 'B0' }, 'S-1'],
    [{ targetValue: 'B0X' }, 'B0X'],
    [{ category: { categoryId: '123' } }, '123'],
  ])('labels %o as %s', (request, label) => {
    expect(requestLabel(request)).toBe(label);
  });

  it.each([
    ['1', true],
    ['1234567890123456789', true],
    ['12345678901234567890', false],
    ['12a', false],
    ['', false],
  ])('takes %s as an Amazon id: %s', (text, ok) => {
    expect(isPlatformId(text)).toBe(ok);
  });
});
