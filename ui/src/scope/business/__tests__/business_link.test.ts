import { acceptBusinessLink } from '../business_link';

const BASE = 'tavrin-ads://business';

describe('accepting business links', () => {
  it.each([
    ['the bare view', `${BASE}?view=overview`, '/business?view=overview'],
    [
      'the context in its fixed order, whatever the link order',
      `${BASE}?currency=USD&to=2026-01-31&shopId=1&view=reports&marketplace=us&from=2026-01-01`,
      '/business?view=reports&shopId=1&marketplace=us&from=2026-01-01&to=2026-01-31&currency=USD',
    ],
    [
      'an unknown extra parameter is kept out',
      `${BASE}?view=accounts&utm=x`,
      '/business?view=accounts',
    ],
    [
      'empty values are left out',
      `${BASE}?view=overview&asin=&sku=S1`,
      '/business?view=overview&sku=S1',
    ],
    [
      'equal dates',
      `${BASE}?view=overview&from=2026-02-28&to=2026-02-28`,
      '/business?view=overview&from=2026-02-28&to=2026-02-28',
    ],
    [
      'a 256-character value',
      `${BASE}?view=reports&sku=${'a'.repeat(256)}`,
      `/business?view=reports&sku=${'a'.repeat(256)}`,
    ],
    [
      'a 256-character value counted in characters',
      `${BASE}?view=reports&sku=${encodeURIComponent('品'.repeat(256))}`,
      `/business?view=reports&sku=${encodeURIComponent('品'.repeat(256))}`,
    ],
    ['the scheme in capitals', `TAVRIN-ADS://business?view=overview`, '/business?view=overview'],
  ])('accepts %s', (_, link, route) => {
    expect(acceptBusinessLink(link)).toBe(route);
  });

  it.each([
    ['a path "/"', `${BASE}/?view=overview`],
    ['a longer path', `${BASE}/x?view=overview`],
    ['a port', `${BASE}:8080?view=overview`],
    ['a user name', 'tavrin-ads://me@business?view=overview'],
    ['a user and password', 'tavrin-ads://me:pw@business?view=overview'],
    ['a fragment', `${BASE}?view=overview#top`],
    ['an empty fragment', `${BASE}?view=overview#`],
    ['another scheme', 'tavrin-seller://business?view=overview'],
    ['another host', 'tavrin-ads://sso?view=overview'],
    ['the host in capitals', 'tavrin-ads://BUSINESS?view=overview'],
    ['no view', `${BASE}?shopId=1`],
    ['no query', BASE],
    ['an unknown view', `${BASE}?view=campaigns`],
    ['a view in another case', `${BASE}?view=Overview`],
    ['two views', `${BASE}?view=overview&view=reports`],
    ['a 257-character value', `${BASE}?view=reports&sku=${'a'.repeat(257)}`],
    ['a control character', `${BASE}?view=reports&asin=B0%0A1`],
    ['a delete character', `${BASE}?view=reports&shopId=1%7F`],
    ['a date that does not exist', `${BASE}?view=overview&from=2026-02-30`],
    ['a date without its leading zero', `${BASE}?view=overview&to=2026-2-03`],
    ['from after to', `${BASE}?view=overview&from=2024-03-10&to=2024-03-01`],
    ['one field given twice', `${BASE}?view=overview&shopId=1&shopId=2`],
    ['not an address at all', 'business?view=overview'],
  ])('rejects %s', (_, link) => {
    expect(acceptBusinessLink(link)).toBeNull();
  });
});
