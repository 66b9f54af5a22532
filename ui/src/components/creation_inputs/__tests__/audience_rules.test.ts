import { describe, expect, it } from 'vitest';
import {
  audiencesValid,
  newRemarketingAudience,
  withEvent,
  withRelation,
  type AudienceEntry,
} from '../audience_rules';

const views = newRemarketingAudience();
const amazon = (audienceId: string): AudienceEntry => ({ event: 'audience', audienceId });

describe('audiencesValid', () => {
  it.each<[string, AudienceEntry[], boolean]>([
    ['none', [], false],
    ['viewed advertised products 30 days', [views], true],
    ['views with 180 days', [{ ...views, lookback: 180 }], false],
    [
      'purchases with 365 days',
      [{ event: 'purchases', relation: 'exactProduct', lookback: 365 }],
      true,
    ],
    ['views of related products', [{ ...views, relation: 'relatedProduct' }], false],
    [
      'purchases of similar products',
      [{ event: 'purchases', relation: 'similarProduct', lookback: 30 }],
      false,
    ],
    ['category without a category', [{ ...views, relation: 'category' }], false],
    ['category with an empty id', [withRelation(views, 'category')], false],
    [
      'category with a valid id',
      [{ ...views, relation: 'category', category: { categoryId: '123' } }],
      true,
    ],
    [
      'category with bad refinements',
      [
        {
          ...views,
          relation: 'category',
          category: { categoryId: '123', refinements: { ratingMax: '7' } },
        },
      ],
      false,
    ],
    ['amazon audience of 64 digits', [amazon('1'.repeat(64))], true],
    ['amazon audience of 65 digits', [amazon('1'.repeat(65))], false],
    ['amazon audience with a letter', [amazon('12a')], false],
    ['100 entries', Array.from({ length: 100 }, () => views), true],
    ['101 entries', Array.from({ length: 101 }, () => views), false],
  ])('%s', (_name, entries, valid) => {
    expect(audiencesValid(entries)).toBe(valid);
  });

  it('takes a smaller total for the child dialogs', () => {
    expect(audiencesValid([views], 1)).toBe(true);
    expect(audiencesValid([views, amazon('1')], 1)).toBe(false);
  });
});

describe('editing a remarketing entry', () => {
  it('a new event resets relation, lookback and category', () => {
    const entry = {
      ...views,
      relation: 'category' as const,
      lookback: 90,
      category: { categoryId: '5' },
    };
    expect(withEvent(entry, 'purchases')).toEqual({
      event: 'purchases',
      relation: 'exactProduct',
      lookback: 30,
    });
  });

  it('choosing category starts an empty category; leaving it drops the category', () => {
    const withCategory = withRelation(views, 'category');
    expect(withCategory.category).toEqual({ categoryId: '' });
    expect(withRelation(withCategory, 'similarProduct')).toEqual({
      ...views,
      relation: 'similarProduct',
    });
  });
});
