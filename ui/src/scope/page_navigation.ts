import { useCallback, useContext, useMemo } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { resolveNavigation } from './resolve_navigation';
import { TabSeamsContext } from './tab_seams';

export interface NavigationOptions {
  /**
   * Carry the page's whole query (its scope and its own view parameters), as a campaign link
   * does; otherwise only the scope travels.
   */
  withCurrentQuery?: boolean;
}

export interface PageNavigation {
  /** The path a link to `target` opens: the target with this tab's scope carried over. */
  hrefOf: (target: string, options?: NavigationOptions) => string;
  /** Opens `target` in a new tab of the workspace (in this tab when there is no workspace). */
  openInNewTab: (target: string, options?: NavigationOptions) => void;
  /** Moves this tab to `target`. */
  openInThisTab: (target: string, options?: NavigationOptions) => void;
}

function joinQuery(target: string, search: string): string {
  const query = search.startsWith('?') ? search.slice(1) : search;
  if (query === '') return target;
  return `${target}${target.includes('?') ? '&' : '?'}${query}`;
}

/** Navigation from a page to another route, with the tab's scope carried as the shell carries it. */
export function usePageNavigation(): PageNavigation {
  const { openTab } = useContext(TabSeamsContext);
  const { search } = useLocation();
  const navigate = useNavigate();
  const hrefOf = useCallback(
    (target: string, options: NavigationOptions = {}) =>
      resolveNavigation(options.withCurrentQuery ? joinQuery(target, search) : target, search),
    [search],
  );
  return useMemo(
    () => ({
      hrefOf,
      openInNewTab: (target, options) => {
        const href = hrefOf(target, options);
        if (openTab) openTab(href);
        else void navigate(href);
      },
      openInThisTab: (target, options) => void navigate(hrefOf(target, options)),
    }),
    [hrefOf, openTab, navigate],
  );
}
