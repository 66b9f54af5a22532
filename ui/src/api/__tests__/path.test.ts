import { path, withQuery } from '../path';

describe('path', () => {
  it.each([
    ['a plain id', 'n-1', '/notifications/n-1/read'],
    ['a number', 42, '/notifications/42/read'],
    ['a slash cannot reach another resource', '../users/7', '/notifications/..%2Fusers%2F7/read'],
    [
      'a query or fragment stays inside the segment',
      'a?b=1#c',
      '/notifications/a%3Fb%3D1%23c/read',
    ],
    ['spaces and non-Latin text', '通知 1', '/notifications/%E9%80%9A%E7%9F%A5%201/read'],
    ['a percent sign is encoded once', '50%', '/notifications/50%25/read'],
  ])('places %s as one segment', (_case, id, expected) => {
    expect(path`/notifications/${id}/read`).toBe(expected);
  });

  it('encodes every placed value', () => {
    expect(path`/sp/campaigns/${'c/1'}/ad-groups/${'g 2'}`).toBe(
      '/sp/campaigns/c%2F1/ad-groups/g%202',
    );
  });

  it.each([[''], [Number.NaN]])('refuses an id that would address the collection (%s)', (id) => {
    expect(() => path`/notifications/${id}`).toThrow('An empty identifier');
  });
});

describe('withQuery', () => {
  it.each([
    [
      'only values that are set, in order',
      { a: '1', b: null, c: '', d: undefined, e: 0 },
      '/x?a=1&e=0',
    ],
    [
      'booleans as text',
      { isNegative: false, returnItems: true },
      '/x?isNegative=false&returnItems=true',
    ],
    ['nothing set leaves the path alone', { a: null }, '/x'],
    ['values are encoded', { search: 'a&b=c' }, '/x?search=a%26b%3Dc'],
  ])('adds %s', (_case, params, expected) => {
    expect(withQuery('/x', params)).toBe(expected);
  });

  it('appends to a path that already has a query', () => {
    expect(withQuery('/x?view=keywords', { from: '2026-01-01' })).toBe(
      '/x?view=keywords&from=2026-01-01',
    );
  });
});
