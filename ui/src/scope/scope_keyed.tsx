import { Fragment, type ReactNode } from 'react';
import { useAdsScope } from './ads_scope_context';

/**
 * Rebuilds its page from scratch whenever the user changes the tab's scope. Values derived from
 * the lists or the clock (time zone, currency, default dates) reach the page through the scope
 * and its query keys without discarding what the user has on screen.
 */
export function ScopeKeyed({ children }: { children: ReactNode }) {
  const { choiceKey } = useAdsScope();
  return <Fragment key={choiceKey}>{children}</Fragment>;
}

/** The wrapper the shell gives the pages that remount on a scope change. */
export const scopeKeyed = (page: ReactNode): ReactNode => <ScopeKeyed>{page}</ScopeKeyed>;
