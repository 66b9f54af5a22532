import { Notifications } from '@mantine/notifications';
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { renderWithProviders } from '../testing/render';
import { avatarDisplayName } from './avatar_menu';
import { NAV_GROUPS } from './nav_groups';
import type { ShellConfig } from './shell_config';
import { TAB_ROUTES } from './tab_routes';
import { ThemeProvider } from './theme_provider';
import { WorkspaceProvider } from './workspace_context';
import { WorkspaceShell } from './workspace_shell';

function Counter() {
  const [count, setCount] = useState(0);
  return (
    <button type="button" onClick={() => setCount((n) => n + 1)}>
      clicked {count}
    </button>
  );
}

function showShell(logout: () => Promise<boolean> = async () => true) {
  const config: ShellConfig = {
    brand: { productTheme: 'ads', appName: 'Tavrin Ads', logo: 'logo.svg' },
    navGroups: NAV_GROUPS,
    tabRoutes: TAB_ROUTES.map((route) =>
      route.path === '/sp' ? { ...route, page: Counter } : route,
    ),
    i18nNs: 'nav',
    auth: {
      onAuthChanged: () => () => {},
      getUser: () => ({ name: 'acme · ann', username: 'ann' }),
      logout,
      hasAnyScope: (scopes) => scopes.includes('ads:campaign:manage'),
    },
  };
  renderWithProviders(
    <ThemeProvider>
      {() => (
        <WorkspaceProvider initialPath="/">
          <Notifications />
          <WorkspaceShell config={config} />
        </WorkspaceProvider>
      )}
    </ThemeProvider>,
  );
  return within(screen.getByRole('tablist', { name: '打开的功能页' }));
}

describe('workspace shell', () => {
  it('redirects a "/" tab to the dashboard and titles it from the navigation', async () => {
    const strip = showShell();
    await waitFor(() => expect(strip.getByRole('tab')).toHaveTextContent('数据概览'));
    expect(screen.getByRole('navigation', { name: 'breadcrumb' })).toHaveTextContent(
      '工作台›数据概览',
    );
  });

  it('keeps the state of a hidden tab', async () => {
    const strip = showShell();
    await userEvent.click(screen.getByRole('button', { name: '广告管理' }));
    await userEvent.click(await screen.findByRole('button', { name: 'clicked 0' }));
    await userEvent.click(strip.getByRole('tab', { name: '数据概览' }));
    expect(screen.getByRole('button', { name: 'clicked 1', hidden: true })).not.toBeVisible();
    await userEvent.click(strip.getByRole('tab', { name: 'SP 广告' }));
    expect(screen.getByRole('button', { name: 'clicked 1' })).toBeVisible();
  });

  it('names the avatar after the user and reports a failed sign-out', async () => {
    showShell(async () => {
      throw new Error('session io: disk full');
    });
    await userEvent.click(screen.getByRole('button', { name: 'ann' }));
    await userEvent.click(await screen.findByRole('menuitem', { name: '退出登录' }));
    expect(await screen.findByText('退出失败，请重试: session io: disk full')).toBeInTheDocument();
  });
});

describe('avatar name', () => {
  it.each([
    [{ displayName: 'Avery Lin', email: 'a@x.example' }, { name: 'n', username: 'u' }, 'Avery Lin'],
    [{ displayName: '' }, { name: 'acme · ann', username: 'ann' }, 'ann'],
    [{ email: 'avery@x.example' }, null, 'avery'],
    [null, { name: '', username: '', email: 'bo@x.example' }, 'bo'],
    [null, null, '用户'],
  ])('%o and %o show %s', (me, user, name) => {
    expect(avatarDisplayName(me, user)).toBe(name);
  });
});
