import { createContext, useContext } from 'react';
import {
  SCOPE_ERRORS,
  type AdAccount,
  type AdProfile,
  type AdsScope,
  type ScopePatch,
} from './scope_types';

export interface AdsScopeValue {
  scope: AdsScope;
  setScope: (patch: ScopePatch) => void;
  /** Clears account and profile. */
  resetAccountScope: () => void;
  accounts: AdAccount[];
  /** The profiles offered for the active account. */
  profiles: AdProfile[];
  activeAccount: AdAccount | null;
  activeProfile: AdProfile | null;
  scopeKey: string;
  /** Changes only when the user changes the scope; the identity of pages rebuilt on scope change. */
  choiceKey: string;
  /** "ads", the scope key, then the page's parts and extra parts. */
  scopedQueryKey: (parts: string | readonly unknown[], extra?: readonly unknown[]) => unknown[];
  canManage: boolean;
  canRead: boolean;
  scopeError: Error | null;
  isScopeReady: boolean;
  isLoadingAccounts: boolean;
  isLoadingProfiles: boolean;
  hasAccounts: boolean;
  hasProfiles: boolean;
}

export const AdsScopeContext = createContext<AdsScopeValue | null>(null);

/** The advertising scope of the tab this component is rendered in. */
export function useAdsScope(): AdsScopeValue {
  const value = useContext(AdsScopeContext);
  if (!value) throw new Error(SCOPE_ERRORS.outsideProvider);
  return value;
}
