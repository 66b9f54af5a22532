import { describe, expect, it } from 'vitest';
import { canTick, showableImage, toggleValue } from '../catalog_selection';
import type { CatalogProduct } from '../records';

const product = (over: Partial<CatalogProduct> = {}): CatalogProduct => ({
  id: 'p1',
  sku: 'SKU-1',
  asin: 'B000000001',
  selectable: true,
  ...over,
});

describe('canTick', () => {
  it.each([
    ['selectable, room left', product(), 'sku', [], 20, true],
    ['not selectable', product({ selectable: false }), 'sku', [], 20, false],
    ['no SKU in SKU mode', product({ sku: '' }), 'sku', [], 20, false],
    ['no ASIN in ASIN mode', product({ asin: undefined }), 'asin', [], 3, false],
    ['maximum reached', product(), 'asin', ['B1', 'B2', 'B3'], 3, false],
    ['maximum reached but already chosen', product(), 'asin', ['B000000001', 'B2', 'B3'], 3, true],
  ] as const)('%s', (_name, p, mode, chosen, max, allowed) => {
    expect(canTick(p, mode, chosen, max)).toBe(allowed);
  });
});

describe('toggleValue and showableImage', () => {
  it('adds once and removes', () => {
    expect(toggleValue(['a'], 'a', true)).toEqual(['a']);
    expect(toggleValue(['a'], 'b', true)).toEqual(['a', 'b']);
    expect(toggleValue(['a', 'b'], 'a', false)).toEqual(['b']);
  });

  it.each([
    ['https://img.example.com/a.jpg', 'https://img.example.com/a.jpg'],
    ['http://img.example.com/a.jpg', undefined],
    ['javascript:alert(1)', undefined],
    [undefined, undefined],
  ])('%s', (url, shown) => {
    expect(showableImage(url)).toBe(shown);
  });
});
