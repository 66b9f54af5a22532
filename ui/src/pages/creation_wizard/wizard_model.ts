// The wizard's model of one campaign to create, and the rules each step checks before the user
// may go on. Pure functions: the page and its tests share them.
import type { CreationCapabilities } from '../../api';
import {
  audiencesValid,
  brandCreativeComplete,
  categoriesValid,
  displayVideoValid,
  newRemarketingAudience,
  nonBlankLines,
  type AsinListParse,
  type AudienceEntry,
  type BrandCreative,
  type CategoryTarget,
  type DisplayVideo,
  type KeywordEntry,
  type KeywordListParse,
} from '../../components/creation_inputs';

export type CampaignType = 'sponsoredProducts' | 'sponsoredBrands' | 'sponsoredDisplay';
export type Strategy = 'LEGACY_FOR_SALES' | 'AUTO_FOR_SALES' | 'MANUAL';
export type Targeting = 'auto' | 'keywords' | 'products' | 'audiences';

/** The order the type choice offers them in. */
export const CAMPAIGN_TYPES: readonly CampaignType[] = [
  'sponsoredProducts',
  'sponsoredDisplay',
  'sponsoredBrands',
];

/** The workbench each ad type returns to. */
export const WORKBENCH_OF: Record<CampaignType, string> = {
  sponsoredProducts: '/sp',
  sponsoredBrands: '/sb',
  sponsoredDisplay: '/sd',
};

export interface CreationInput {
  accountId: string;
  profileId: string;
  campaignType: CampaignType;
  name: string;
  portfolioId?: string;
  startDate: string;
  endDate?: string;
  budget: string;
  currency: 'USD';
  strategy: Strategy;
  targeting: Targeting;
  adGroupName: string;
  bid: string;
  skus: string[];
  keywords: KeywordEntry[];
  asins: string[];
  categories?: CategoryTarget[];
  audiences?: AudienceEntry[];
  displayVideo?: DisplayVideo;
  brand?: BrandCreative;
}

export const NAME_MAX = 128;

/** Anything but a known ad type opens a Sponsored Products wizard. */
export function creationTypeOf(param: string | null): CampaignType {
  return (CAMPAIGN_TYPES as readonly string[]).includes(param ?? '')
    ? (param as CampaignType)
    : 'sponsoredProducts';
}

export const defaultStrategy = (type: CampaignType): Strategy =>
  type === 'sponsoredProducts' ? 'LEGACY_FOR_SALES' : 'MANUAL';

export const defaultTargeting = (type: CampaignType): Targeting =>
  type === 'sponsoredProducts' ? 'auto' : type === 'sponsoredBrands' ? 'keywords' : 'products';

export const STRATEGIES: Record<CampaignType, readonly Strategy[]> = {
  sponsoredProducts: ['LEGACY_FOR_SALES', 'AUTO_FOR_SALES', 'MANUAL'],
  sponsoredBrands: ['MANUAL'],
  sponsoredDisplay: ['MANUAL'],
};

const FALLBACK_TARGETING: Record<CampaignType, readonly Targeting[]> = {
  sponsoredProducts: ['auto', 'keywords', 'products'],
  sponsoredBrands: ['keywords'],
  sponsoredDisplay: ['products'],
};

/** The targeting choices of a type: the service's list, else what every service supports. */
export function targetingOptions(
  type: CampaignType,
  capabilities: CreationCapabilities | undefined,
): readonly Targeting[] {
  const listed = capabilities?.targetingByType[type];
  return listed && listed.length > 0 ? (listed as Targeting[]) : FALLBACK_TARGETING[type];
}

export function defaultInput(
  type: CampaignType,
  accountId: string,
  profileId: string,
  today: string,
): CreationInput {
  return withCampaignType(
    {
      accountId,
      profileId,
      campaignType: type,
      name: '',
      startDate: today,
      budget: '10.00',
      currency: 'USD',
      strategy: defaultStrategy(type),
      targeting: defaultTargeting(type),
      adGroupName: '',
      bid: '0.50',
      skus: [],
      keywords: [],
      asins: [],
    },
    type,
  );
}

/** Another ad type starts its own targeting, strategy and creative afresh. */
export function withCampaignType(input: CreationInput, type: CampaignType): CreationInput {
  const next: CreationInput = {
    ...input,
    campaignType: type,
    targeting: defaultTargeting(type),
    strategy: defaultStrategy(type),
  };
  delete next.categories;
  delete next.displayVideo;
  delete next.brand;
  if (type === 'sponsoredBrands') next.brand = {};
  return next;
}

/** Another targeting drops the categories; audience targeting starts with one entry. */
export function withTargeting(input: CreationInput, targeting: Targeting): CreationInput {
  const next: CreationInput = { ...input, targeting };
  delete next.categories;
  if (targeting === 'audiences' && (next.audiences?.length ?? 0) === 0)
    next.audiences = [newRemarketingAudience()];
  return next;
}

/** The wizard's three text areas as they are parsed. */
export interface ParsedLists {
  skuText: string;
  keywords: KeywordListParse;
  asins: AsinListParse;
}

/**
 * The input as sent: the lists from the text areas, and every list the chosen type and
 * targeting do not use emptied, so a hidden leftover is never created.
 */
export function composeInput(input: CreationInput, lists: ParsedLists): CreationInput {
  const brands = input.campaignType === 'sponsoredBrands';
  const next: CreationInput = {
    ...input,
    skus: brands ? [] : nonBlankLines(lists.skuText).map((sku) => sku.trim()),
    keywords: input.targeting === 'keywords' ? lists.keywords.entries : [],
    asins: input.targeting === 'products' ? lists.asins.asins : [],
  };
  if (input.campaignType !== 'sponsoredDisplay' || input.targeting !== 'products')
    delete next.categories;
  if (input.targeting !== 'audiences') delete next.audiences;
  if (!brands) delete next.brand;
  if (next.portfolioId === '') delete next.portfolioId;
  if (next.endDate === '') delete next.endDate;
  return next;
}

const positive = (text: string) => {
  const value = Number(text);
  return text.trim() !== '' && Number.isFinite(value) && value > 0;
};

/** Whether the user may leave step `step` (0–2) forward. */
export function stepValid(step: number, input: CreationInput, lists: ParsedLists): boolean {
  switch (step) {
    case 0:
      return input.name.trim() !== '' && input.startDate !== '';
    case 1:
      return positive(input.budget);
    case 2:
      return entitiesValid(input, lists);
    default:
      return false;
  }
}

function entitiesValid(input: CreationInput, lists: ParsedLists): boolean {
  if (input.adGroupName.trim() === '' || !positive(input.bid)) return false;
  const categories = input.targeting === 'products' ? (input.categories ?? []) : [];
  const asinCount = lists.asins.asins.length;
  if (!categoriesValid(categories, input.targeting === 'products' ? asinCount : 0)) return false;
  if (!displayVideoValid(input.displayVideo)) return false;
  const products =
    input.campaignType === 'sponsoredBrands'
      ? brandCreativeComplete(input.brand ?? {})
      : nonBlankLines(lists.skuText).length > 0;
  if (!products) return false;
  switch (input.targeting) {
    case 'auto':
      return true;
    case 'audiences':
      return audiencesValid(input.audiences ?? []);
    case 'keywords':
      return lists.keywords.entries.length > 0 && lists.keywords.issues.length === 0;
    case 'products':
      return asinCount + categories.length > 0 && lists.asins.issues.length === 0;
  }
}

/** The bulk lists of the chosen targeting have line issues: the draft is not saved. */
export function bulkIssuesBlockSave(input: CreationInput, lists: ParsedLists): boolean {
  if (input.targeting === 'keywords') return lists.keywords.issues.length > 0;
  if (input.targeting === 'products') return lists.asins.issues.length > 0;
  return false;
}

/** Product count of the review and summary: pages, brand ASINs, or SKU lines. */
export function productCount(input: CreationInput, skuText: string): number {
  if (input.campaignType === 'sponsoredBrands') {
    const brand = input.brand ?? {};
    if (brand.format === 'storeSpotlight') return brand.subpages?.length ?? 0;
    return brand.productAsins?.length ?? 0;
  }
  return nonBlankLines(skuText).length;
}

/** A platform id the reconcile accepts: 1 to 64 digits. */
export const isPlatformIdText = (text: string) => /^\d{1,64}$/.test(text);

/** The step a reconcile is about: the first whose outcome is in doubt. */
export function stepInDoubt<S extends { key: string; state: string }>(steps: readonly S[]) {
  return steps.find((step) => step.state === 'unknown' || step.state === 'running');
}
