export { ApiError, apiErrorFrom, bodyMessage, errorText, isApiError } from './api_error';
export {
  API_BASE,
  API_PREFIX,
  DEV_PLATFORM_ORIGIN,
  MOCK_AUTH,
  PLATFORM_ORIGIN,
  resolveApiBase,
  resolveOrigin,
} from './config';
export {
  createRequest,
  requestTarget,
  type RequestConfig,
  type RequestFunction,
  type ValueProvider,
} from './request';
export { apiRequest, apiRequestWithoutOrg, installRequestAuth } from './request_auth';
export { createQueryClient } from './query_client';
export { path, withQuery, type PathValue, type QueryValue } from './path';
export {
  readAllPages,
  readList,
  readPage,
  type Page,
  type PagedRead,
  type PagedReadOptions,
} from './list_envelope';
export { sessionRecord, type SessionRecord } from './session_record';
export {
  expectedVersions,
  newRequestId,
  newRequestKey,
  submissionText,
  useRequestKey,
} from './request_key';
export {
  fetchAudiencePage,
  fetchCatalogPage,
  fetchCategoryRecommendations,
  fetchProductTargetPage,
  fetchBrands,
  fetchStorePageAsins,
  fetchStorePages,
  lookUpStorePage,
  type AudiencePageRecord,
  type BrandRecord,
  type StorePageRecord,
  type StorePageLookup,
  type CatalogPageRecord,
  type CatalogProductRecord,
  type CategoryRecommendationRecord,
  type ProductTargetPageRecord,
} from './creation_inputs_client';
export {
  CREATION_JOBS_KEY,
  CREATION_SCOPES,
  cancelCreationJob,
  confirmCreationJob,
  creationJobKey,
  fetchCreationCapabilities,
  fetchCreationJob,
  fetchCreationJobs,
  fetchPortfolioOptions,
  type PortfolioOption,
  isLockedJob,
  isRunningJob,
  previewCreationJob,
  reconcileCreationStep,
  recoverCreationJob,
  retryCreationJob,
  saveCreationJob,
  updateCreationDraft,
  type CreationCapabilities,
  type CreationJob,
  type CreationJobStatus,
  type CreationStep,
} from './creation_jobs_client';
export { fetchPlacementReport, type ReportRange, type ReportRow } from './placement_report';
export * from './automation_rules_client';
export * from './dayparting_client';
export * from './insights_client';
export {
  putFile,
  TRANSFER_TIME_LIMIT_MS,
  type Transfer,
  type TransferFunction,
  type TransferResult,
} from './upload_transfer';
