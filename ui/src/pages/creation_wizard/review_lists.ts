import type { TFunction } from 'i18next';
import { categoryReview, isAmazonAudience, nonBlankLines } from '../../components/creation_inputs';
import type { CreationInput } from './wizard_model';

/** The advertised products the review lists: SKUs, brand ASINs, or spotlight pages. */
export function productLines(input: CreationInput, skuText: string): string[] {
  if (input.campaignType !== 'sponsoredBrands') return nonBlankLines(skuText).map((s) => s.trim());
  const brand = input.brand ?? {};
  if (brand.format === 'storeSpotlight')
    return (brand.subpages ?? []).map((page) => `${page.pageTitle} · ${page.asin}`);
  return brand.productAsins ?? [];
}

/** The targets the review lists, one line each, from the input as it will be (or was) sent. */
export function targetLines(input: CreationInput, t: TFunction<'creation'>): string[] {
  const lines: string[] = [];
  for (const keyword of input.keywords ?? [])
    lines.push(`${keyword.text} · ${keyword.match} · ${keyword.bid} USD`);
  for (const entry of input.audiences ?? []) {
    if (isAmazonAudience(entry)) lines.push(entry.audienceName || entry.audienceId);
    else
      lines.push(
        [
          t(`audience.events.${entry.event}`),
          t(`audience.relations.${entry.relation}`),
          t('creation:audience.days', { count: entry.lookback }),
          entry.category ? entry.category.categoryId : '',
        ]
          .filter(Boolean)
          .join(' · '),
      );
  }
  for (const category of input.categories ?? []) {
    const review = categoryReview(category);
    const refinements = review.refinements.map((r) => `${t(`category.${r.field}`)} ${r.value}`);
    lines.push([review.heading, ...refinements].join(' · '));
  }
  lines.push(...(input.asins ?? []));
  return lines;
}
