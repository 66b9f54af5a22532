export { AdsScopeProvider } from './ads_scope_provider';
export { useAdsScope, type AdsScopeValue } from './ads_scope_context';
export { ScopeBar, type ScopeBarProps } from './scope_bar';
export { ScopeDateRange, type ScopeDateRangeProps } from './scope_date_range';
export { ScopeKeyed, scopeKeyed } from './scope_keyed';
export { resolveNavigation, SCOPED_PATH } from './resolve_navigation';
export { choiceKeyOf, defaultRange, scopedQueryKeyOf, scopeKeyOf } from './derive_scope';
export { patchScopeQuery } from './set_scope';
export {
  fetchAdAccounts,
  fetchAdProfiles,
  SCOPE_ACCOUNTS_KEY,
  scopeAccountsQuery,
  scopeProfilesKey,
  scopeProfilesQuery,
} from './scope_client';
export {
  ATTRIBUTION_WINDOWS,
  DEFAULT_ATTRIBUTION_WINDOW,
  SCOPE_ERRORS,
  SCOPE_QUERY_FIELDS,
  type AdAccount,
  type AdProfile,
  type AdsScope,
  type AttributionWindow,
  type ScopePatch,
  type ScopeQueryField,
} from './scope_types';
export { TabSeamsContext, useTabShown, type CloseGuard, type TabSeams } from './tab_seams';
export { usePageLeaveGuard } from './page_leave_guard';
export { useWindowVisible } from './window_visibility';
export { usePageNavigation, type NavigationOptions, type PageNavigation } from './page_navigation';
export {
  pollInterval,
  ScopeChangedError,
  secondsLeft,
  useCountdown,
  usePageClock,
  usePageShown,
  usePolling,
  useScopeGuard,
  type PolledQuery,
  type PollingOptions,
  type PollingRule,
} from './polling';
export { openThroughHost } from './open_link';
export {
  changedFields,
  displayValue,
  effectiveSource,
  fetchAuditLog,
  OperationLogView,
  viewerZone,
  type AuditRecord,
  type OperationLogViewProps,
} from './operation_log';
export { SearchTermsView, type SearchTermsViewProps } from './search_terms';
export { creationSources, useCreationSources } from './creation_sources';
export { SbCreativeView, type SbCreativeViewProps } from './sb_creatives';
export {
  adTypeOfPath,
  ReportsView,
  REPORT_PERMISSION,
  type ReportAdType,
  type ReportsViewProps,
} from './reports';
export { AlertInboxView, ALERT_MANAGE, type AlertInboxViewProps } from './alert_inbox';
export { InsightsPanel, type InsightsPanelProps } from './insights';
export {
  acceptBusinessLink,
  BUSINESS_CONTEXT_FIELDS,
  BUSINESS_PATH,
  BUSINESS_VIEWS,
  isBusinessView,
  type BusinessContextField,
  type BusinessView,
} from './business';
