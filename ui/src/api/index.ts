export { ApiError, apiErrorFrom, bodyMessage, isApiError } from './api_error';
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
