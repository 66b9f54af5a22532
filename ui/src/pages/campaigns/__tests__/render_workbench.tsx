import { notifications } from '@mantine/notifications';
import { useLocation } from 'react-router';
import { renderScopedPage } from '../../../testing/scoped_page';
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
  return renderScopedPage(
    [
      ...(['sp', 'sb', 'sd'] as const).map((code) => ({
        path: `/${code}`,
        element: <WorkbenchPage code={code} />,
      })),
      { path: '*', element: <Elsewhere />, scoped: false },
    ],
    entry,
    scopes,
    openTab,
  );
}

afterEach(() => {
  notifications.clean();
});
