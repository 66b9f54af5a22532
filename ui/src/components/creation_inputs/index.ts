export {
  ISSUE_VALUE_LENGTH,
  TARGET_LIMIT,
  duplicateLines,
  nonBlankLines,
  removeLines,
  splitLines,
  upperLines,
  type BulkIssue,
  type BulkIssueCode,
} from './bulk_lines';
export { isAsinText, isCategoryIdText, isDecimalText, isPositiveDecimalText } from './decimal_text';
export {
  KEYWORD_MATCH_TYPES,
  KEYWORD_MAX_LENGTH,
  SB_KEYWORD_MAX_WORDS,
  keywordsToText,
  parseKeywordList,
  type KeywordEntry,
  type KeywordListOptions,
  type KeywordListParse,
  type KeywordMatchType,
} from './keyword_list';
export { parseAsinList, toggleAsinLine, type AsinListParse } from './asin_list';
export {
  MAX_RATING,
  REFINEMENT_FIELDS,
  categoriesValid,
  categoryLabel,
  categoryProblems,
  categoryReview,
  withRefinement,
  type CategoryRefinements,
  type CategoryTarget,
  type RefinementField,
} from './category_rules';
export {
  AUDIENCE_LIMIT,
  DEFAULT_LOOKBACK,
  LOOKBACKS_BY_EVENT,
  RELATIONS_BY_EVENT,
  REMARKETING_EVENTS,
  audiencesValid,
  isAmazonAudience,
  isAudienceIdText,
  newRemarketingAudience,
  remarketingValid,
  withEvent,
  withRelation,
  type AmazonAudienceEntry,
  type AudienceEntry,
  type RemarketingAudience,
  type RemarketingEvent,
  type RemarketingRelation,
} from './audience_rules';
export {
  BRAND_FORMATS,
  BRAND_NAME_MAX,
  HEADLINE_MAX,
  PAGE_TITLE_MAX,
  SPOTLIGHT_PAGES,
  brandCreativeComplete,
  emptySubpages,
  formatOf,
  maxBrandAsins,
  withFormat,
  type BrandCreative,
  type BrandFormat,
  type StoreSubpage,
} from './brand_creative';
export {
  CATALOG_SEARCH_MAX,
  MAX_SKUS,
  canTick,
  catalogValue,
  showableImage,
  toggleValue,
  type CatalogMode,
} from './catalog_selection';
export type {
  AmazonAudience,
  AmazonAudiencePage,
  BrandOption,
  StorePage,
  CatalogPage,
  CatalogProduct,
  CategoryRecommendation,
  ProductTargetPage,
  ProductTargetRecommendation,
} from './records';
export type { CreationSources, ProductTargetRequest, SourceQuery } from './sources';
export { BulkFeedback, SHOWN_ISSUES, type BulkFeedbackProps } from './bulk_feedback';
export {
  AsinListInput,
  KeywordListInput,
  useAsinList,
  type KeywordListInputProps,
  useKeywordList,
  type AsinListInputProps,
} from './list_inputs';
export { CatalogPicker, type CatalogPickerProps } from './catalog_picker';
export { SkuInput, type SkuInputProps } from './sku_input';
export { RefinementFields } from './refinement_fields';
export { CategoryTargetsInput, type CategoryTargetsInputProps } from './category_targets_input';
export {
  ProductTargetSuggestions,
  type ProductTargetSuggestionsProps,
} from './product_target_suggestions';
export { AudienceInput, type AudienceInputProps } from './audience_input';
export { BrandCreativeInput, type BrandCreativeInputProps } from './brand_creative_input';
export {
  DisplayVideoInput,
  displayVideoValid,
  type DisplayVideo,
  type DisplayVideoInputProps,
} from './display_video_input';
export {
  SD_VIDEO_PROGRAMS,
  previewAddress,
  safePreviewUrl,
  sdVideoVersions,
  type Asset,
  type AssetVersion,
} from './asset_versions';
export { BrandPreview, productPageUrl } from './brand_preview';
export { ProductTargetingInput, type ProductTargetingInputProps } from './product_targeting_input';
