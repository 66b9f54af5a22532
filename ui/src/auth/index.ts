export { assertProductAccess, fetchAppAccess, PRODUCT_ID, type AccessResult } from './access';
export { tokenStore } from './default_store';
export {
  EMPTY_GUARD,
  guardOf,
  LOCK_RETRY_DELAYS_MS,
  viewUserKey,
  type HostSessionView,
  type SessionWriteGuard,
} from './host_session';
export { AUTH_MESSAGES } from './messages';
export {
  decodeTokenPayload,
  DEFAULT_DISPLAY_NAME,
  EXPIRY_GRACE_MS,
  recordScopes,
  recordUserKey,
  STORAGE_KEYS,
  userKeyOf,
  type TokenRecord,
} from './token_record';
export {
  KEEP_ALIVE_INTERVAL_MS,
  RENEW_AHEAD_MS,
  TokenStore,
  type HostWrite,
  type SignOutOptions,
  type StoreOptions,
  type TokenHandler,
  type TokenStoreOptions,
  type UserHandler,
} from './token_store';
