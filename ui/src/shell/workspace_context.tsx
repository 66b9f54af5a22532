import { createContext, useCallback, useContext, useMemo, useReducer, type ReactNode } from 'react';
import { createTabId, initialWorkspace, workspaceReducer, type TabRecord } from './tab_state';

export interface WorkspaceOperations {
  tabs: TabRecord[];
  activeId: string | null;
  openTab: (path: string, title?: string) => void;
  closeTab: (id: string) => void;
  activateTab: (id: string) => void;
  updateTabPath: (id: string, path: string, title?: string) => void;
}

const WorkspaceContext = createContext<WorkspaceOperations | null>(null);

export function WorkspaceProvider({
  initialPath,
  initialTitle,
  children,
}: {
  initialPath: string;
  initialTitle?: string;
  children: ReactNode;
}) {
  const [state, dispatch] = useReducer(workspaceReducer, undefined, () =>
    initialWorkspace(initialPath, initialTitle, Date.now()),
  );
  const openTab = useCallback((path: string, title?: string) => {
    const now = Date.now();
    dispatch({ type: 'open', id: createTabId(now), path, title, now });
  }, []);
  const closeTab = useCallback((id: string) => dispatch({ type: 'close', id }), []);
  const activateTab = useCallback(
    (id: string) => dispatch({ type: 'activate', id, now: Date.now() }),
    [],
  );
  const updateTabPath = useCallback(
    (id: string, path: string, title?: string) =>
      dispatch({ type: 'update-path', id, path, title, now: Date.now() }),
    [],
  );
  const value = useMemo(
    () => ({
      tabs: state.tabs,
      activeId: state.activeId,
      openTab,
      closeTab,
      activateTab,
      updateTabPath,
    }),
    [state, openTab, closeTab, activateTab, updateTabPath],
  );
  return <WorkspaceContext.Provider value={value}>{children}</WorkspaceContext.Provider>;
}

export function useWorkspace(): WorkspaceOperations {
  const value = useContext(WorkspaceContext);
  if (!value) throw new Error('useWorkspace() must be called inside <WorkspaceProvider>');
  return value;
}
