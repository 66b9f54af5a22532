import { createContext, useContext } from 'react';

/** Asked before the page's tab closes; resolves true when the tab may close. */
export type CloseGuard = () => Promise<boolean>;

/** What a page needs from the workspace around it; the shell provides it for each tab. */
export interface TabSeams {
  /** The page's tab is the one the workspace shows. */
  tabShown: boolean;
  /** Opens a path in a tab of its own (an open tab of that path comes forward); null outside a workspace. */
  openTab: ((path: string) => void) | null;
  /** Makes closing the tab ask `guard` first; answers the function that withdraws it. */
  guardClose?: ((guard: CloseGuard) => () => void) | null;
}

/** Outside a workspace (a page rendered on its own) the page counts as shown and has no other tabs. */
const STANDALONE: TabSeams = { tabShown: true, openTab: null, guardClose: null };

export const TabSeamsContext = createContext<TabSeams>(STANDALONE);

/** Whether the page's tab is the one shown in the workspace. */
export function useTabShown(): boolean {
  return useContext(TabSeamsContext).tabShown;
}
