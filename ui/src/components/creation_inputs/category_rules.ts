import { TARGET_LIMIT } from './bulk_lines';
import { isCategoryIdText, isDecimalText } from './decimal_text';

export interface CategoryRefinements {
  brandId?: string;
  priceMin?: string;
  priceMax?: string;
  ratingMin?: string;
  ratingMax?: string;
}

export type RefinementField = keyof CategoryRefinements;

export const REFINEMENT_FIELDS: readonly RefinementField[] = [
  'priceMin',
  'priceMax',
  'ratingMin',
  'ratingMax',
  'brandId',
];

export interface CategoryTarget {
  categoryId: string;
  /** Display name, present when chosen from the recommendations. */
  name?: string;
  refinements?: CategoryRefinements;
}

export const MAX_RATING = 5;

const present = (value: string | undefined): value is string => value !== undefined && value !== '';

/** The fields of one category that break the category rules ('categoryId' for the id itself). */
export function categoryProblems(category: CategoryTarget): Array<RefinementField | 'categoryId'> {
  const problems: Array<RefinementField | 'categoryId'> = [];
  if (!isCategoryIdText(category.categoryId)) problems.push('categoryId');
  const r = category.refinements ?? {};
  if (present(r.brandId) && !isCategoryIdText(r.brandId)) problems.push('brandId');
  for (const field of ['priceMin', 'priceMax'] as const) {
    const value = r[field];
    if (present(value) && !(isDecimalText(value) && Number(value) > 0)) problems.push(field);
  }
  for (const field of ['ratingMin', 'ratingMax'] as const) {
    const value = r[field];
    if (present(value) && !(isDecimalText(value) && Number(value) <= MAX_RATING))
      problems.push(field);
  }
  // A range is empty unless the lower bound is strictly below the upper one.
  const pairs = [
    ['priceMin', 'priceMax'],
    ['ratingMin', 'ratingMax'],
  ] as const;
  for (const [low, high] of pairs) {
    const a = r[low];
    const b = r[high];
    if (present(a) && present(b) && !problems.includes(low) && !problems.includes(high))
      if (!(Number(a) < Number(b))) problems.push(low, high);
  }
  return problems;
}

/**
 * The category rules: every category well formed, and categories plus the other targets counted
 * with them (the target ASINs) at most 100.
 */
export function categoriesValid(categories: readonly CategoryTarget[], otherTargets = 0): boolean {
  if (categories.length + otherTargets > TARGET_LIMIT) return false;
  return categories.every((category) => categoryProblems(category).length === 0);
}

/** The refinements after one field was edited; an emptied field is removed. */
export function withRefinement(
  category: CategoryTarget,
  field: RefinementField,
  value: string,
): CategoryTarget {
  const refinements: CategoryRefinements = { ...category.refinements };
  const trimmed = value.trim();
  if (trimmed === '') delete refinements[field];
  else refinements[field] = trimmed;
  const next: CategoryTarget = { ...category };
  if (Object.keys(refinements).length === 0) delete next.refinements;
  else next.refinements = refinements;
  return next;
}

export const categoryLabel = (category: CategoryTarget) => category.name || category.categoryId;
