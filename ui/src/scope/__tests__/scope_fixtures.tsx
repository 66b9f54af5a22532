import type { ReactNode } from 'react';
import { createMemoryRouter, RouterProvider, useLocation } from 'react-router';
import { AdsScopeProvider } from '../ads_scope_provider';

export { ACCOUNTS, PROFILES, scopeHandlers } from '../../testing/handlers/accounts';

function LocationProbe() {
  const location = useLocation();
  return <output data-testid="location">{`${location.pathname}${location.search}`}</output>;
}

/** A tab-like router at `path` with the scope provider around `children` and the current address. */
export function scopedTab(path: string, children: ReactNode) {
  const router = createMemoryRouter(
    [
      {
        path: '*',
        element: (
          <AdsScopeProvider>
            {children}
            <LocationProbe />
          </AdsScopeProvider>
        ),
      },
    ],
    { initialEntries: [path] },
  );
  return <RouterProvider router={router} />;
}

/** The query of the address the probe shows, as a plain object. */
export function shownQuery(text: string | null): Record<string, string> {
  const query = (text ?? '').split('?')[1] ?? '';
  return Object.fromEntries(new URLSearchParams(query));
}
