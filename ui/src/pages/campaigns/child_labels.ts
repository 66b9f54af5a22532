import type { AdTypeCode } from './ad_types';

/** What the child tables label: columns, form fields, options and empty texts. */
export type ChildLabel =
  | 'groupName'
  | 'amazonAdGroupId'
  | 'state'
  | 'stateFilter'
  | 'defaultBid'
  | 'keywordText'
  | 'negativeKeywordText'
  | 'matchColumn'
  | 'matchType'
  | 'matchFilter'
  | 'bid'
  | 'impressions'
  | 'clicks'
  | 'ctr'
  | 'spend'
  | 'sales'
  | 'acos'
  | 'amazonTargetId'
  | 'targetKind'
  | 'targetValue'
  | 'targetValueField'
  | 'asinBrandValue'
  | 'amazonAdId'
  | 'asin'
  | 'sku'
  | 'campaign'
  | 'campaignId'
  | 'adGroupId'
  | 'kindAsin'
  | 'kindCategory'
  | 'kindBrand'
  | 'kindAudience'
  | 'kindContentCategorySameAs'
  | 'negExact'
  | 'negPhrase'
  | 'optionEnabled'
  | 'optionPaused'
  | 'emptyTargets'
  | 'emptyProductAds'
  | 'emptyNegativeKeywords'
  | 'emptyNegativeTargets'
  | 'emptyCampaignNegativeKeywords'
  | 'emptyCampaignNegativeTargets';

// Sponsored Products tables take their texts from the `ui` namespace.
const PRODUCTS: Record<ChildLabel, string> = {
  groupName: 'ui:group_name',
  amazonAdGroupId: 'ui:amazon_id',
  state: 'ui:status',
  stateFilter: 'ui:status',
  defaultBid: 'ui:default_bid_486',
  keywordText: 'ui:keyword',
  negativeKeywordText: 'ui:negative_keywords',
  matchColumn: 'ui:match',
  matchType: 'ui:match_type_487',
  matchFilter: 'ui:match_type_487',
  bid: 'ui:bid',
  impressions: 'ui:impressions',
  clicks: 'ui:clicks',
  ctr: 'ui:ctr',
  spend: 'ui:spend',
  sales: 'ui:sales',
  acos: 'ui:acos',
  amazonTargetId: 'ui:amazon_target_id',
  targetKind: 'ui:type',
  targetValue: 'ui:value',
  targetValueField: 'ui:value_asin_category_id',
  asinBrandValue: 'ui:value_asin_brand',
  amazonAdId: 'ui:amazon_ad_id',
  asin: 'ui:asin',
  sku: 'ui:sku',
  campaign: 'ui:campaign',
  campaignId: 'ui:campaign_id',
  adGroupId: 'ui:ad_group_id',
  kindAsin: 'ui:asin',
  kindCategory: 'ui:category',
  kindBrand: 'ui:brand',
  kindAudience: 'campaign:targeting.audienceTarget',
  kindContentCategorySameAs: 'campaign:targeting.contentCategorySameAsTarget',
  negExact: 'ui:negative_exact',
  negPhrase: 'ui:negative_phrase',
  optionEnabled: 'ui:enable',
  optionPaused: 'ui:pause',
  emptyTargets: 'ui:no_product_targets',
  emptyProductAds: 'ui:no_product_ads',
  emptyNegativeKeywords: 'ui:no_negative_keywords',
  emptyNegativeTargets: 'ui:no_negative_product_targets',
  emptyCampaignNegativeKeywords: 'ui:no_campaign_negative_keywords',
  emptyCampaignNegativeTargets: 'ui:no_campaign_negative_product_targets',
};

// Sponsored Brands and Display tables take theirs from the `campaign` namespace.
const BRANDS_AND_DISPLAY: Record<ChildLabel, string> = {
  groupName: 'campaign:fields.groupName',
  amazonAdGroupId: 'campaign:fields.amazonAdGroupId',
  state: 'campaign:fields.state',
  stateFilter: 'campaign:filters.state',
  defaultBid: 'campaign:fields.defaultBid',
  keywordText: 'campaign:fields.keywordText',
  negativeKeywordText: 'campaign:fields.negativeKeywordText',
  matchColumn: 'campaign:fields.matchType',
  matchType: 'campaign:fields.matchType',
  matchFilter: 'campaign:filters.matchType',
  bid: 'campaign:fields.bid',
  impressions: 'campaign:metrics.impressions',
  clicks: 'campaign:metrics.clicks',
  ctr: 'campaign:metrics.ctr',
  spend: 'campaign:metrics.spend',
  sales: 'campaign:metrics.sales',
  acos: 'campaign:metrics.acos',
  amazonTargetId: 'campaign:fields.amazonTargetId',
  targetKind: 'campaign:fields.targetKind',
  targetValue: 'campaign:fields.targetValue',
  targetValueField: 'campaign:fields.asinSkuValue',
  asinBrandValue: 'campaign:fields.asinBrandValue',
  amazonAdId: 'campaign:fields.amazonAdId',
  asin: 'campaign:fields.asin',
  sku: 'campaign:fields.sku',
  campaign: 'campaign:fields.campaign',
  campaignId: 'campaign:fields.campaignId',
  adGroupId: 'campaign:fields.adGroupId',
  kindAsin: 'campaign:targeting.asinTarget',
  kindCategory: 'campaign:targeting.categoryTarget',
  kindBrand: 'campaign:targeting.brandTarget',
  kindAudience: 'campaign:targeting.audienceTarget',
  kindContentCategorySameAs: 'campaign:targeting.contentCategorySameAsTarget',
  negExact: 'campaign:targeting.negExact',
  negPhrase: 'campaign:targeting.negPhrase',
  optionEnabled: 'campaign:states.enabled',
  optionPaused: 'campaign:states.paused',
  emptyTargets: 'campaign:empty.targets',
  emptyProductAds: 'campaign:empty.products',
  emptyNegativeKeywords: 'campaign:empty.negativeKeywords',
  emptyNegativeTargets: 'campaign:empty.negativeTargets',
  emptyCampaignNegativeKeywords: 'campaign:empty.campaignNegativeKeywords',
  emptyCampaignNegativeTargets: 'campaign:empty.campaignNegativeTargets',
};

/** The locale key ("ns:key") of a child-table text for an ad type. */
export function childLabelKey(code: AdTypeCode, label: ChildLabel): string {
  if (code === 'sp') return PRODUCTS[label];
  if (code === 'sd' && label === 'targetValueField') return 'campaign:fields.displayTargetValue';
  return BRANDS_AND_DISPLAY[label];
}

/** The target kinds an ad type's product-target form offers. */
export const TARGET_KINDS: Record<AdTypeCode, readonly string[]> = {
  sp: ['asin', 'category', 'brand'],
  sb: ['asin', 'category', 'brand', 'audience'],
  sd: ['asin', 'category', 'contentCategorySameAs'],
};

/** The target kinds a negative-target form offers. */
export const NEGATIVE_TARGET_KINDS: Record<AdTypeCode, readonly string[]> = {
  sp: ['asin', 'category', 'brand'],
  sb: ['asin', 'brand'],
  sd: ['asin', 'brand'],
};

/** The target kinds a campaign-level negative target may have. */
export const CAMPAIGN_NEGATIVE_TARGET_KINDS: readonly string[] = ['asin', 'brand'];

const KIND_LABEL: Record<string, ChildLabel> = {
  asin: 'kindAsin',
  category: 'kindCategory',
  brand: 'kindBrand',
  audience: 'kindAudience',
  contentCategorySameAs: 'kindContentCategorySameAs',
};

export const kindOptionLabel = (kind: string): ChildLabel => KIND_LABEL[kind] ?? 'kindAsin';
