export { initI18n, interfaceLanguage, type InitI18nOptions } from './init';
export { LANGUAGE_STORAGE_KEY, readStoredLanguage, isChinese } from './language';
export {
  ALL_NAMESPACES,
  DEFAULT_NAMESPACE,
  FALLBACK_LANGUAGE,
  LANGUAGES,
  LOCALE_PATH,
  ON_DEMAND_NAMESPACES,
  START_NAMESPACES,
  type Language,
  type Namespace,
} from './namespaces';
export {
  addDays,
  DEFAULT_MAX_RANGE_DAYS,
  formatDateTime,
  isValidDate,
  isValidRange,
  presetRange,
  setInterfaceLanguageSource,
  todayInZone,
  toInstant,
  type DatePreset,
  type DateRange,
} from './dates';
export {
  acosChip,
  currencyDecimals,
  currencySymbol,
  DEFAULT_CURRENCY,
  figureValue,
  formatAmount,
  formatBudget,
  formatInteger,
  formatMoney,
  formatRatio,
  roasChip,
  UNAVAILABLE,
  type ChipTone,
  type Figure,
  type MetricChip,
} from './metric_formats';
export {
  NUMBER_FIELDS,
  numberFieldMessage,
  parseNumberField,
  type NumberFieldError,
  type NumberFieldResult,
  type NumberFieldRules,
} from './number_field';
