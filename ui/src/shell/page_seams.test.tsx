import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useLocation } from 'react-router';
import { path } from '../api';
import { useState } from 'react';
import { LeaveDialog } from '../components/leave_guard';
import {
  AdsScopeProvider,
  scopeKeyed,
  usePageLeaveGuard,
  usePageNavigation,
  useTabShown,
} from '../scope';
import { scopeHandlers } from '../scope/__tests__/scope_fixtures';
import { server } from '../testing/msw_server';
import { renderWithProviders } from '../testing/render';
import { NAV_GROUPS } from './nav_groups';
import type { ShellConfig } from './shell_config';
import { TAB_ROUTES } from './tab_routes';
import { WorkspaceProvider } from './workspace_context';
import { WorkspaceShell } from './workspace_shell';

function CampaignList() {
  const { openInNewTab } = usePageNavigation();
  const shown = useTabShown();
  return (
    <>
      <output data-testid="list-shown">{String(shown)}</output>
      <button
        type="button"
        onClick={() => openInNewTab(path`/sp/campaigns/${'c/1'}`, { withCurrentQuery: true })}
      >
        open campaign
      </button>
    </>
  );
}

function BudgetEditor() {
  const [dirty, setDirty] = useState(false);
  const guard = usePageLeaveGuard(dirty);
  return (
    <>
      <button type="button" onClick={() => setDirty(true)}>
        edit budget
      </button>
      <LeaveDialog guard={guard} />
    </>
  );
}

function CampaignDetail() {
  const location = useLocation();
  return <output data-testid="detail">{`${location.pathname}${location.search}`}</output>;
}

const LOADED = { timeout: 8000 };

function showWorkspace(initialPath: string) {
  server.use(...scopeHandlers().handlers);
  const pages: Record<string, ShellConfig['tabRoutes'][number]['page']> = {
    '/sp': CampaignList,
    '/sp/campaigns/:id': CampaignDetail,
    '/sb': BudgetEditor,
  };
  const config: ShellConfig = {
    brand: { productTheme: 'ads', appName: 'Tavrin Ads', logo: 'logo.svg' },
    navGroups: NAV_GROUPS,
    tabRoutes: TAB_ROUTES.map((route) =>
      pages[route.path] ? { ...route, page: pages[route.path] } : route,
    ),
    i18nNs: 'nav',
    auth: {
      onAuthChanged: () => () => {},
      getUser: () => ({ name: 'ann', username: 'ann' }),
      logout: async () => true,
      hasAnyScope: () => true,
    },
    scopeKeyed,
    tabProvider: AdsScopeProvider,
    showThemeToggle: false,
  };
  renderWithProviders(
    <WorkspaceProvider initialPath={initialPath}>
      <WorkspaceShell config={config} />
    </WorkspaceProvider>,
  );
}

describe('what the shell gives a page', { timeout: 30_000 }, () => {
  it('opens a campaign in a new tab with the scope and view of the list', async () => {
    showWorkspace(
      '/sp?adAccountId=acct-1&profileId=461&from=2026-01-01&to=2026-01-07&attributionWindow=14d&view=campaigns',
    );
    await userEvent.click(await screen.findByRole('button', { name: 'open campaign' }, LOADED));

    const detail = await screen.findByTestId('detail', {}, LOADED);
    expect(detail).toHaveTextContent(
      '/sp/campaigns/c%2F1?adAccountId=acct-1&profileId=461&from=2026-01-01&to=2026-01-07&attributionWindow=14d&view=campaigns',
    );
    const strip = within(screen.getByRole('tablist', { name: '打开的功能页' }));
    expect(strip.getAllByRole('tab')).toHaveLength(2);
    expect(strip.getAllByRole('tab')[1]).toHaveAttribute('aria-selected', 'true');
    // The list's tab is hidden now, and its page knows it (its polling pauses).
    await waitFor(
      () => expect(screen.getByTestId('list-shown')).toHaveTextContent('false'),
      LOADED,
    );

    await userEvent.click(strip.getAllByRole('tab')[0]);
    await waitFor(() => expect(screen.getByTestId('list-shown')).toHaveTextContent('true'), LOADED);
  });

  it('asks a page with unsaved work before its tab closes', async () => {
    showWorkspace('/sb?adAccountId=acct-1');
    const strip = within(screen.getByRole('tablist', { name: '打开的功能页' }));
    await userEvent.click(await screen.findByRole('button', { name: 'edit budget' }, LOADED));
    const close = () => screen.getByRole('button', { name: /^关闭 / });

    await userEvent.click(close());
    await userEvent.click(await screen.findByRole('button', { name: '继续编辑' }, LOADED));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull(), LOADED);
    expect(strip.getAllByRole('tab')).toHaveLength(1);

    await userEvent.click(close());
    await userEvent.click(await screen.findByRole('button', { name: '放弃并离开' }, LOADED));
    await waitFor(() => expect(strip.queryAllByRole('tab')).toHaveLength(0), LOADED);
  });
});
