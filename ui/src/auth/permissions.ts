import { useEffect, useState } from 'react';
import { tokenStore } from './default_store';
import type { TokenStore } from './token_store';

export interface PermissionChecker {
  scopes: ReadonlySet<string>;
  has(scope: string): boolean;
  /** True when at least one of the scopes is held. */
  hasAny(...scopes: string[]): boolean;
}

/** A checker over the user's scopes at this moment; everything is false while signed out. */
export function createPermissionChecker(store: TokenStore = tokenStore): PermissionChecker {
  const scopes: ReadonlySet<string> = new Set(store.isAuthenticated() ? store.scopes() : []);
  return {
    scopes,
    has: (scope) => scopes.has(scope),
    hasAny: (...wanted) => wanted.some((scope) => scopes.has(scope)),
  };
}

/** For the navigation filter: a fresh checker on every call. */
export function hasAnyScope(...scopes: string[]): boolean {
  return createPermissionChecker().hasAny(...scopes);
}

/** The checker, rebuilt whenever the stored tokens change. */
export function usePermissions(store: TokenStore = tokenStore): PermissionChecker {
  const [checker, setChecker] = useState(() => createPermissionChecker(store));
  useEffect(() => {
    return store.onTokensChanged(() => setChecker(createPermissionChecker(store)));
  }, [store]);
  return checker;
}
