import { Center, Loader } from '@mantine/core';
import {
  createContext,
  Suspense,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ComponentType,
  type ReactNode,
} from 'react';
import {
  createMemoryRouter,
  Navigate,
  Outlet,
  RouterProvider,
  useLocation,
  type RouteObject,
} from 'react-router';
import { TabSeamsContext, type CloseGuard, type TabSeams } from '../scope';
import type { TabRecord } from './tab_state';
import type { TabRoute } from './tab_routes';

export interface TabPanelProps {
  tab: TabRecord;
  active: boolean;
  routes: TabRoute[];
  titleOf: (path: string) => string;
  onPathChange: (id: string, path: string, title: string) => void;
  /** Opens a path in a tab of its own, for pages that open another tab. */
  openTab?: (path: string) => void;
  /** Registers a page's question before this tab closes; answers its withdrawal. */
  guardClose?: (tabId: string, guard: CloseGuard) => () => void;
  /** Wraps a page that is rebuilt on scope change; identity until the advertising scope exists. */
  scopeKeyed?: (page: ReactNode) => ReactNode;
  /** Provider around every page of this tab, inside its history. */
  tabProvider?: ComponentType<{ children: ReactNode }>;
}

function EmptyPanel() {
  return <div className="tavrin-empty-panel" />;
}

// Reports the tab's own location to the workspace, so redirects and query changes inside a tab
// rewrite its path and title.
const ReportContext = createContext<(path: string) => void>(() => {});

function PathTracker({
  provider: Provider,
}: {
  provider?: ComponentType<{ children: ReactNode }>;
}) {
  const report = useContext(ReportContext);
  const location = useLocation();
  const current = `${location.pathname}${location.search}`;
  const last = useRef<string | null>(null);
  useEffect(() => {
    if (last.current === current) return;
    last.current = current;
    report(current);
  }, [current, report]);
  return Provider ? (
    <Provider>
      <Outlet />
    </Provider>
  ) : (
    <Outlet />
  );
}

function buildRoutes(
  routes: TabRoute[],
  scopeKeyed: (page: ReactNode) => ReactNode,
  provider?: ComponentType<{ children: ReactNode }>,
): RouteObject[] {
  const fallback = (
    <Center p="xl">
      <Loader size="sm" />
    </Center>
  );
  return [
    {
      element: <PathTracker provider={provider} />,
      children: [
        { path: '/', element: <Navigate to="/dashboard" replace /> },
        ...routes.map(({ path, page: Page, remountOnScope }) => {
          const element = Page ? (
            <Suspense fallback={fallback}>{<Page />}</Suspense>
          ) : (
            <EmptyPanel />
          );
          return { path, element: remountOnScope ? scopeKeyed(element) : element };
        }),
        { path: '*', element: <EmptyPanel /> },
      ],
    },
  ];
}

const identity = (page: ReactNode) => page;

export function TabPanel({
  tab,
  active,
  routes,
  titleOf,
  onPathChange,
  scopeKeyed = identity,
  tabProvider,
  openTab,
  guardClose,
}: TabPanelProps) {
  // One history per tab, created once: it keeps the tab's route while the tab is hidden.
  const [router] = useState(() =>
    createMemoryRouter(buildRoutes(routes, scopeKeyed, tabProvider), {
      initialEntries: [tab.path],
    }),
  );
  const report = useCallback(
    (path: string) => onPathChange(tab.id, path, titleOf(path)),
    [onPathChange, tab.id, titleOf],
  );
  useEffect(() => () => router.dispose(), [router]);
  // Pages read these through the scope layer: whether their tab is shown (polling pauses in
  // hidden tabs) and how to open another tab.
  const tabId = tab.id;
  const seams = useMemo<TabSeams>(
    () => ({
      tabShown: active,
      openTab: openTab ?? null,
      guardClose: guardClose ? (guard) => guardClose(tabId, guard) : null,
    }),
    [active, openTab, guardClose, tabId],
  );
  return (
    <div
      className="tavrin-tab-panel"
      role="tabpanel"
      aria-label={tab.title}
      data-tab-panel={tab.id}
      hidden={!active}
    >
      <TabSeamsContext.Provider value={seams}>
        <ReportContext.Provider value={report}>
          <RouterProvider router={router} />
        </ReportContext.Provider>
      </TabSeamsContext.Provider>
    </div>
  );
}
