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
  SIGN_IN_ADDRESS,
  TokenStore,
  type HostWrite,
  type SignOutOptions,
  type StoreOptions,
  type TokenHandler,
  type TokenStoreOptions,
  type UserHandler,
} from './token_store';
export {
  ACCESS_CHECK_TIMEOUT_MS,
  ACCESS_RECHECK_INTERVAL_MS,
  ACCESS_RETRY_MS,
  AppAccessGate,
  GATE_TEXTS,
  useAccessRecheck,
  type AccessRecheckState,
} from './app_access_gate';
export { useAuth, type AuthState } from './auth_context';
export { AuthProvider } from './auth_provider';
export { passwordSignIn, type Credentials } from './password_sign_in';
export {
  createPermissionChecker,
  hasAnyScope,
  usePermissions,
  type PermissionChecker,
} from './permissions';
export { answerScopes, recordFromSignInAnswer, type SignInAnswer } from './sign_in_answer';
export { placeholderRecord } from './token_store';
export {
  readItem,
  removeItem,
  restoreItem,
  usableStorage,
  writeItem,
  type StorageKind,
} from './web_storage';
