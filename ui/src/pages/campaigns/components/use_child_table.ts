import type { TFunction } from 'i18next';
import { useCallback, useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { usePermissions, type PermissionChecker } from '../../../auth';
import { useAdsScope } from '../../../scope';
import type { AdTypeCode } from '../ad_types';
import { childLabelKey, type ChildLabel } from '../child_labels';
import type { ListScope } from '../children_client';

export interface ChildTableContext {
  t: TFunction;
  /** The text of a child-table label for this ad type. */
  label: (label: ChildLabel) => string;
  queryKey: unknown[];
  scope: ListScope;
  currency: string | null;
  isScopeReady: boolean;
  permissions: PermissionChecker;
  /** Loads through `load` once the scope is ready; an empty list without a request before. */
  whenReady: <T>(load: (scope: ListScope) => Promise<T[]>) => Promise<T[]>;
}

/** What every child table of a workbench shares: its scoped key, its texts and its rights. */
export function useChildTable(code: AdTypeCode, listKey: string): ChildTableContext {
  const { t } = useTranslation(['campaign', 'ui', 'common']);
  const { scope, isScopeReady, scopedQueryKey } = useAdsScope();
  const permissions = usePermissions();
  const { adAccountId, attributionWindow, from, to, currency } = scope;
  const listScope = useMemo<ListScope>(
    () => ({ adAccountId, attributionWindow, from, to }),
    [adAccountId, attributionWindow, from, to],
  );
  const queryKey = useMemo(() => scopedQueryKey([listKey]), [scopedQueryKey, listKey]);
  const label = useCallback((name: ChildLabel) => t(childLabelKey(code, name)), [t, code]);
  const whenReady = useCallback(
    <T>(load: (scope: ListScope) => Promise<T[]>) =>
      isScopeReady ? load(listScope) : Promise.resolve<T[]>([]),
    [isScopeReady, listScope],
  );
  return {
    t,
    label,
    queryKey,
    scope: listScope,
    currency,
    isScopeReady,
    permissions,
    whenReady,
  };
}
