import { Notifications } from '@mantine/notifications';
import type { ReactNode } from 'react';
import { createMemoryRouter, Outlet, RouterProvider } from 'react-router';
import { STORAGE_KEYS } from '../auth';
import { AdsScopeProvider, ScopeKeyed, TabSeamsContext } from '../scope';
import { renderWithProviders } from './render';
import { makeRecord } from './tokens';

export interface ScopedRoute {
  path: string;
  element: ReactNode;
  /** Rebuilt whenever the scope changes, as the workspace mounts scoped pages. */
  scoped?: boolean;
}

/**
 * Pages as one workspace tab shows them, under the advertising scope, opened at `entry` and
 * signed in with `scopes`; in English, with toasts.
 */
export function renderScopedPage(
  routes: ScopedRoute[],
  entry: string,
  scopes: string[],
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
        children: routes.map(({ path, element, scoped = true }) => ({
          path,
          element: scoped ? <ScopeKeyed>{element}</ScopeKeyed> : element,
        })),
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
