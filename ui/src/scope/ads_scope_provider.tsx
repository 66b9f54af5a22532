import { useQuery } from '@tanstack/react-query';
import { useCallback, useLayoutEffect, useMemo, useRef, type ReactNode } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { usePermissions } from '../auth';
import { AdsScopeContext, type AdsScopeValue } from './ads_scope_context';
import { asText, choiceKeyOf, deriveScope, scopedQueryKeyOf, scopeKeyOf } from './derive_scope';
import { scopeAccountsQuery, scopeProfilesQuery } from './scope_client';
import { patchScopeQuery } from './set_scope';
import type { ScopePatch } from './scope_types';

const NO_ROWS: never[] = [];

/**
 * Derives the tab's advertising scope from its route query and the user's accounts and profiles.
 * Placed inside each tab's router, so every tab has a scope of its own.
 */
export function AdsScopeProvider({ children }: { children: ReactNode }) {
  const location = useLocation();
  const navigate = useNavigate();
  const permissions = usePermissions();
  const accountsQuery = useQuery(scopeAccountsQuery());
  const accounts = accountsQuery.data ?? NO_ROWS;
  const queryAccountId = asText(new URLSearchParams(location.search).get('adAccountId'));
  // Profiles are asked for only once the account is known to exist.
  const accountFound = accounts.some((account) => asText(account.id) === queryAccountId);
  const profilesQuery = useQuery({
    ...scopeProfilesQuery(queryAccountId ?? ''),
    enabled: queryAccountId !== null && accountFound,
  });

  const derived = useMemo(
    () =>
      deriveScope(location.search, {
        accounts,
        accountsLoaded: accountsQuery.isSuccess,
        accountsError: accountsQuery.error,
        profiles: profilesQuery.data ?? NO_ROWS,
        profilesLoaded: profilesQuery.isSuccess,
        profilesError: profilesQuery.error,
      }),
    [
      location.search,
      accounts,
      accountsQuery.isSuccess,
      accountsQuery.error,
      profilesQuery.data,
      profilesQuery.isSuccess,
      profilesQuery.error,
    ],
  );

  // Two changes in one event must build on each other, not on the query of the last render.
  const searchRef = useRef(location.search);
  useLayoutEffect(() => {
    searchRef.current = location.search;
  }, [location.search]);
  const pathname = location.pathname;
  const setScope = useCallback(
    (patch: ScopePatch) => {
      const query = patchScopeQuery(searchRef.current, patch);
      searchRef.current = query === '' ? '' : `?${query}`;
      void navigate({ pathname, search: searchRef.current });
    },
    [navigate, pathname],
  );

  const choiceKey = useMemo(() => choiceKeyOf(location.search), [location.search]);
  const value = useMemo<AdsScopeValue>(() => {
    const scopeKey = scopeKeyOf(derived.scope);
    return {
      scope: derived.scope,
      setScope,
      resetAccountScope: () => setScope({ adAccountId: null, profileId: null }),
      accounts,
      profiles: derived.offeredProfiles,
      activeAccount: derived.activeAccount,
      activeProfile: derived.activeProfile,
      scopeKey,
      choiceKey,
      scopedQueryKey: (parts, extra) => scopedQueryKeyOf(scopeKey, parts, extra),
      canManage: permissions.has('ads:campaign:manage'),
      canRead: permissions.has('ads:campaign:read'),
      scopeError: derived.scopeError,
      isScopeReady: derived.isScopeReady,
      isLoadingAccounts: accountsQuery.isLoading,
      isLoadingProfiles: profilesQuery.isLoading,
      hasAccounts: accounts.length > 0,
      hasProfiles: derived.offeredProfiles.length > 0,
    };
  }, [
    derived,
    choiceKey,
    setScope,
    accounts,
    permissions,
    accountsQuery.isLoading,
    profilesQuery.isLoading,
  ]);

  return <AdsScopeContext.Provider value={value}>{children}</AdsScopeContext.Provider>;
}
