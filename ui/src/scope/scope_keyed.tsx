import { Fragment, type ReactNode } from 'react';
import { useAdsScope } from './ads_scope_context';

/** Rebuilds its page from scratch whenever the tab's scope key changes. */
export function ScopeKeyed({ children }: { children: ReactNode }) {
  const { scopeKey } = useAdsScope();
  return <Fragment key={scopeKey}>{children}</Fragment>;
}

/** The wrapper the shell gives the pages that remount on a scope change. */
export const scopeKeyed = (page: ReactNode): ReactNode => <ScopeKeyed>{page}</ScopeKeyed>;
