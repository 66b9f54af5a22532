// The tab workspace as one pure reducer: every operation is a function of the previous state,
// the action and the time stamp carried by the action.

export const MAX_OPEN_TABS = 12;
export const INITIAL_TAB_PATH = '/dashboard';

export interface TabRecord {
  id: string;
  path: string;
  title: string;
  lastActiveAt: number;
}

export interface WorkspaceState {
  tabs: TabRecord[];
  activeId: string | null;
}

export type WorkspaceAction =
  | { type: 'open'; id: string; path: string; title?: string; now: number }
  | { type: 'close'; id: string }
  | { type: 'activate'; id: string; now: number }
  | { type: 'update-path'; id: string; path: string; title?: string; now: number };

let tabCounter = 0;

/** A fresh tab id: the time in base 36 plus a counter that only grows for this document. */
export function createTabId(now: number = Date.now()): string {
  tabCounter += 1;
  return `tab-${now.toString(36)}-${tabCounter}`;
}

/** The form under which two paths count as the same tab: trailing slashes do not matter, the query does. */
export function normaliseTabPath(path: string): string {
  const cut = path.indexOf('?');
  const base = cut < 0 ? path : path.slice(0, cut);
  const query = cut < 0 ? null : path.slice(cut + 1);
  const trimmed = base.replace(/\/+$/, '') || '/';
  return query === null ? trimmed : `${trimmed}?${query}`;
}

function stamp(tabs: TabRecord[], id: string, now: number): TabRecord[] {
  return tabs.map((tab) => (tab.id === id ? { ...tab, lastActiveAt: now } : tab));
}

// The victim is the least recently active tab, but never the tab the user was looking at before
// this call nor the tab being opened.
function pickEvicted(tabs: TabRecord[], previousActive: string | null, opened: string): string {
  let victim: TabRecord | undefined;
  for (const tab of tabs) {
    if (tab.id === previousActive || tab.id === opened) continue;
    if (!victim || tab.lastActiveAt < victim.lastActiveAt) victim = tab;
  }
  return victim ? victim.id : tabs[tabs.length - 1].id;
}

function open(
  state: WorkspaceState,
  action: Extract<WorkspaceAction, { type: 'open' }>,
): WorkspaceState {
  const wanted = normaliseTabPath(action.path);
  const existing = state.tabs.find((tab) => normaliseTabPath(tab.path) === wanted);
  if (existing) {
    return { tabs: stamp(state.tabs, existing.id, action.now), activeId: existing.id };
  }
  const added: TabRecord = {
    id: action.id,
    path: action.path,
    title: action.title ?? action.path,
    lastActiveAt: action.now,
  };
  let tabs = [...state.tabs, added];
  if (tabs.length > MAX_OPEN_TABS) {
    const evicted = pickEvicted(tabs, state.activeId, added.id);
    tabs = tabs.filter((tab) => tab.id !== evicted);
  }
  return { tabs, activeId: added.id };
}

function close(state: WorkspaceState, id: string): WorkspaceState {
  const index = state.tabs.findIndex((tab) => tab.id === id);
  if (index < 0) return state;
  const tabs = state.tabs.filter((tab) => tab.id !== id);
  if (state.activeId !== id) return { tabs, activeId: state.activeId };
  if (tabs.length === 0) return { tabs, activeId: null };
  const next = tabs[Math.min(index, tabs.length - 1)];
  return { tabs, activeId: next.id };
}

export function workspaceReducer(state: WorkspaceState, action: WorkspaceAction): WorkspaceState {
  switch (action.type) {
    case 'open':
      return open(state, action);
    case 'close':
      return close(state, action.id);
    case 'activate':
      if (!state.tabs.some((tab) => tab.id === action.id)) return state;
      return { tabs: stamp(state.tabs, action.id, action.now), activeId: action.id };
    case 'update-path':
      if (!state.tabs.some((tab) => tab.id === action.id)) return state;
      return {
        tabs: state.tabs.map((tab) =>
          tab.id === action.id
            ? {
                ...tab,
                path: action.path,
                title: action.title ?? action.path,
                lastActiveAt: action.now,
              }
            : tab,
        ),
        activeId: state.activeId,
      };
  }
}

export function initialWorkspace(
  path: string,
  title: string | undefined,
  now: number,
): WorkspaceState {
  return workspaceReducer(
    { tabs: [], activeId: null },
    { type: 'open', id: createTabId(now), path, title, now },
  );
}
