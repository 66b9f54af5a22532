import { describe, expect, it } from 'vitest';
import {
  categoriesValid,
  categoryProblems,
  withRefinement,
  type CategoryRefinements,
  type CategoryTarget,
} from '../category_rules';

const category = (categoryId: string, refinements?: CategoryRefinements): CategoryTarget => ({
  categoryId,
  ...(refinements ? { refinements } : {}),
});

describe('categoryProblems', () => {
  it.each([
    ['plain id', category('12345'), []],
    ['20 digits', category('1'.repeat(20)), []],
    ['21 digits', category('1'.repeat(21)), ['categoryId']],
    ['leading zero', category('0123'), ['categoryId']],
    ['zero', category('0'), ['categoryId']],
    ['letters', category('12a'), ['categoryId']],
    ['empty id', category(''), ['categoryId']],
    ['brand id of the same form', category('1', { brandId: '987' }), []],
    ['brand id with leading zero', category('1', { brandId: '0987' }), ['brandId']],
    ['empty refinements are absent', category('1', { brandId: '', priceMin: '' }), []],
    ['price range', category('1', { priceMin: '10', priceMax: '10.01' }), []],
    [
      'min equal to max',
      category('1', { priceMin: '10', priceMax: '10' }),
      ['priceMin', 'priceMax'],
    ],
    ['min above max', category('1', { priceMin: '20', priceMax: '10' }), ['priceMin', 'priceMax']],
    ['zero price', category('1', { priceMin: '0' }), ['priceMin']],
    ['price of 8 digits', category('1', { priceMax: '12345678' }), ['priceMax']],
    ['price with 3 decimals', category('1', { priceMax: '1.234' }), ['priceMax']],
    ['rating 5', category('1', { ratingMax: '5' }), []],
    ['rating 5.5', category('1', { ratingMax: '5.5' }), ['ratingMax']],
    ['rating 0 lower bound', category('1', { ratingMin: '0', ratingMax: '4.5' }), []],
    [
      'rating min above max',
      category('1', { ratingMin: '4', ratingMax: '3' }),
      ['ratingMin', 'ratingMax'],
    ],
    ['one bound only', category('1', { ratingMin: '4.5' }), []],
  ])('%s', (_name, target, problems) => {
    expect(categoryProblems(target)).toEqual(problems);
  });
});

describe('categoriesValid', () => {
  const many = (count: number) => Array.from({ length: count }, (_, i) => category(String(i + 1)));

  it.each([
    ['no categories, no ASINs', 0, 0, true],
    ['100 categories', 100, 0, true],
    ['101 categories', 101, 0, false],
    ['98 ASINs and 2 categories', 2, 98, true],
    ['98 ASINs and 3 categories', 3, 98, false],
    ['100 ASINs alone are not the rules’ concern', 0, 100, true],
  ])('%s', (_name, categories, asins, valid) => {
    expect(categoriesValid(many(categories), asins)).toBe(valid);
  });

  it('fails when one category is malformed', () => {
    expect(categoriesValid([category('1'), category('1', { ratingMax: '6' })])).toBe(false);
  });
});

describe('withRefinement', () => {
  it('sets, trims and removes emptied fields, dropping empty refinements', () => {
    const set = withRefinement(category('1'), 'priceMin', ' 12.5 ');
    expect(set).toEqual(category('1', { priceMin: '12.5' }));
    expect(withRefinement(set, 'priceMin', '')).toEqual(category('1'));
  });
});
