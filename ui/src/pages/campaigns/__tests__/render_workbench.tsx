import { Notifications, notifications } from '@mantine/notifications';
import { createMemoryRouter, Outlet, RouterProvider, useLocation } from 'react-router';
import { STORAGE_KEYS } from '../../../auth';
import { AdsScopeProvider, ScopeKeyed, TabSeamsContext } from '../../../scope';
import { renderWithProviders } from '../../../testing/render';
import { makeRecord } from '../../../testing/tokens';
import { WorkbenchPage } from '../workbench_page';

export const LOADED = { timeout: 8000 };

export const MANAGER = ['ads:campaign:read', 'ads:campaign:manage', 'ads:campaign:act'];
export const READER = ['ads:campaign:read'];

function Elsewhere() {
  const location = useLocation();
  return <output data-testid="elsewhere">{`${location.pathname}${location.search}`}</output>;
}

/** One workbench tab at `entry`, signed in with `scopes`; other routes show where they led. */
export function renderWorkbench(
  entry: string,
  scopes: string[] = MANAGER,
  openTab: ((path: string) => void) | null = null,
) {
  sessionStorage.setItem(STORAGE_KEYS.tokens, JSON.stringify(makeRecord({ scopes })));
  const router = createMemoryRouter(
    [
      {
        element: (
          <AdsScopeProvider>
            <Outlet />
          </AdsScopeProvider>
        ),
        children: [
          ...(['sp', 'sb', 'sd'] as const).map((code) => ({
            path: `/${code}`,
            element: (
              <ScopeKeyed>
                <WorkbenchPage code={code} />
              </ScopeKeyed>
            ),
          })),
          { path: '*', element: <Elsewhere /> },
        ],
      },
    ],
    { initialEntries: [entry] },
  );
  const rendered = renderWithProviders(
    <TabSeamsContext.Provider value={{ tabShown: true, openTab, guardClose: null }}>
      <Notifications />
      <RouterProvider router={router} />
    </TabSeamsContext.Provider>,
    { language: 'en-US' },
  );
  const location = () => `${router.state.location.pathname}${router.state.location.search}`;
  return { ...rendered, router, location };
}

afterEach(() => {
  notifications.clean();
});
