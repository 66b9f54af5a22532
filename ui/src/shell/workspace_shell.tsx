import { Tooltip, UnstyledButton } from '@mantine/core';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { AvatarMenu, avatarDisplayName } from './avatar_menu';
import { breadcrumbsOf, findMatch, parseLocation, titleOfPath } from './location_match';
import { filterNavGroups } from './nav_groups';
import { listedEntries, type NavGroup } from './nav_types';
import type { ShellConfig, ShellIdentity } from './shell_config';
import type { CloseGuard } from '../scope';
import { TabPanel } from './tab_panel';
import { INITIAL_TAB_PATH, normaliseTabPath } from './tab_state';
import { TabStrip } from './tab_strip';
import { ThemeSwitch } from './theme_switch';
import { useWorkspace } from './workspace_context';

// Re-reads whatever depends on the stored tokens (navigation filter, user) on every change.
function useAuthVersion(onAuthChanged: ShellConfig['auth']['onAuthChanged']): number {
  const [version, setVersion] = useState(0);
  useEffect(() => onAuthChanged(() => setVersion((v) => v + 1)), [onAuthChanged]);
  return version;
}

function useIdentity(
  config: ShellConfig,
  authVersion: number,
): [ShellIdentity | null, (me: ShellIdentity | null) => void] {
  const [me, setMe] = useState<ShellIdentity | null>(null);
  const getMe = config.identityApi?.getMe;
  useEffect(() => {
    if (!getMe) return undefined;
    let live = true;
    getMe().then(
      (value) => {
        if (live) setMe(value);
      },
      () => undefined, // the avatar simply keeps its initial
    );
    return () => {
      live = false;
    };
  }, [getMe, authVersion]);
  return [me, setMe];
}

export function WorkspaceShell({ config }: { config: ShellConfig }) {
  const { t } = useTranslation(config.i18nNs);
  const { tabs, activeId, openTab, closeTab, activateTab, updateTabPath } = useWorkspace();
  const authVersion = useAuthVersion(config.auth.onAuthChanged);
  const [me, setMe] = useIdentity(config, authVersion);
  const [avatarDialogOpen, setAvatarDialogOpen] = useState(false);
  const label = useCallback((key: string) => t(key, { defaultValue: key }), [t]);

  const { hasAnyScope, getUser } = config.auth;
  const groups = useMemo(
    () => filterNavGroups(config.navGroups, hasAnyScope),
    // authVersion: scopes are re-read after every token change
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [config.navGroups, hasAnyScope, authVersion],
  );
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const user = useMemo(() => getUser(), [getUser, authVersion]);
  const titleOf = useCallback((path: string) => titleOfPath(groups, path, label), [groups, label]);

  const activeTab = tabs.find((tab) => tab.id === activeId) ?? null;
  const activePath = activeTab?.path ?? '/';
  const location = useMemo(() => parseLocation(activePath), [activePath]);
  const match = findMatch(groups, location);

  // The active group follows the location, and a rail click sets it directly.
  const groupsKey = groups.map((g) => g.id).join(',');
  const followKey = `${activePath}|${groupsKey}`;
  const [selected, setSelected] = useState({ key: followKey, id: match?.group.id ?? null });
  if (selected.key !== followKey) setSelected({ key: followKey, id: match?.group.id ?? null });
  const activeGroup = groups.find((g) => g.id === selected.id) ?? null;

  const navigate = useCallback(
    (requested: string) => {
      // "/" only ever redirects to the initial page; going there directly finds an open tab of it
      // instead of adding a twin that redirects to the same place.
      const path = normaliseTabPath(requested) === '/' ? INITIAL_TAB_PATH : requested;
      const query = activePath.includes('?') ? activePath.slice(activePath.indexOf('?') + 1) : '';
      const target = config.resolveNavigation ? config.resolveNavigation(path, query) : path;
      openTab(target, titleOf(path));
    },
    [activePath, config, openTab, titleOf],
  );

  // A page opening another tab has already carried its own scope into the path.
  const openPageTab = useCallback(
    (path: string) => openTab(path, titleOf(path)),
    [openTab, titleOf],
  );

  // Pages with unsaved work are asked before their tab closes.
  const closeGuards = useRef(new Map<string, Set<CloseGuard>>());
  const guardClose = useCallback((tabId: string, guard: CloseGuard) => {
    const guards = closeGuards.current.get(tabId) ?? new Set<CloseGuard>();
    guards.add(guard);
    closeGuards.current.set(tabId, guards);
    return () => {
      guards.delete(guard);
    };
  }, []);
  const requestClose = useCallback(
    async (tabId: string) => {
      const guards = [...(closeGuards.current.get(tabId) ?? [])];
      if (guards.length > 0) {
        activateTab(tabId);
        for (const guard of guards) if (!(await guard())) return;
      }
      closeGuards.current.delete(tabId);
      closeTab(tabId);
    },
    [activateTab, closeTab],
  );

  const onRail = (group: NavGroup) => {
    setSelected({ key: followKey, id: group.id });
    const first = listedEntries(group).find((entry) => entry.kind !== 'divider');
    if (first) navigate(first.path);
  };

  const panelItems = activeGroup ? listedEntries(activeGroup) : [];
  const showPanel =
    activeGroup !== null &&
    !activeGroup.hidePanel &&
    panelItems.filter((e) => e.kind !== 'divider').length > 1;
  const crumbs = breadcrumbsOf(groups, location, label);
  const name = avatarDisplayName(me, user);
  const entries = (config.avatarMenu ?? []).filter(
    (e) => !e.requiredScopes || hasAnyScope(e.requiredScopes),
  );
  const topGroups = groups.filter((_, i) => i < firstBottom(groups));
  const bottomGroups = groups.filter((_, i) => i >= firstBottom(groups));

  const railButton = (group: NavGroup) => (
    <Tooltip key={group.id} label={label(group.labelKey)} position="right">
      <UnstyledButton
        className="tavrin-rail-item"
        aria-label={label(group.labelKey)}
        data-active={group.id === activeGroup?.id || undefined}
        onClick={() => onRail(group)}
      >
        <group.icon size={20} stroke={1.6} />
        {group.badge && group.badge > 0 ? (
          <span className="tavrin-badge">{group.badge}</span>
        ) : null}
      </UnstyledButton>
    </Tooltip>
  );

  return (
    <div className="tavrin-shell">
      <nav className="tavrin-rail" aria-label={config.brand.appName}>
        <UnstyledButton className="tavrin-logo" aria-label="回到主页" onClick={() => navigate('/')}>
          <img src={config.brand.logo} alt={config.brand.appName} width={30} height={30} />
        </UnstyledButton>
        <div className="tavrin-rail-groups">{topGroups.map(railButton)}</div>
        <div className="tavrin-rail-foot">
          {bottomGroups.map(railButton)}
          <AvatarMenu
            name={name}
            avatarUrl={me?.avatarUrl}
            entries={entries}
            onChangeAvatar={() => setAvatarDialogOpen(true)}
            logout={config.auth.logout}
          />
        </div>
      </nav>
      {showPanel && activeGroup ? (
        <aside className="tavrin-panel" aria-label={label(activeGroup.labelKey)}>
          <h2 className="tavrin-panel-title">{label(activeGroup.labelKey)}</h2>
          {panelItems.map((entry, index) =>
            entry.kind === 'divider' ? (
              <div key={`divider-${index}`} className="tavrin-panel-divider">
                {entry.label}
              </div>
            ) : (
              <UnstyledButton
                key={entry.path}
                className="tavrin-panel-item"
                data-active={match?.item.path === entry.path || undefined}
                aria-current={match?.item.path === entry.path ? 'page' : undefined}
                onClick={() => navigate(entry.path)}
              >
                <span>{label(entry.labelKey)}</span>
                {entry.count && entry.count > 0 ? (
                  <span className="tavrin-count">{entry.count}</span>
                ) : null}
              </UnstyledButton>
            ),
          )}
        </aside>
      ) : null}
      <div className="tavrin-main">
        <header className="tavrin-top-bar">
          <div className="tavrin-identity">
            {config.brand.productTheme ? (
              <span className="tavrin-identity-mark" aria-hidden />
            ) : null}
            <span className="tavrin-app-name">{config.brand.appName}</span>
          </div>
          <nav className="tavrin-breadcrumbs" aria-label="breadcrumb">
            {crumbs.map((crumb, index) => {
              const last = index === crumbs.length - 1;
              return (
                <span key={`${crumb.label}-${index}`} className="tavrin-crumb">
                  {index > 0 ? <span className="tavrin-crumb-sep">›</span> : null}
                  {last || !crumb.to ? (
                    <span aria-current={last ? 'page' : undefined}>{crumb.label}</span>
                  ) : (
                    <UnstyledButton
                      className="tavrin-crumb-link"
                      onClick={() => crumb.to && navigate(crumb.to)}
                    >
                      {crumb.label}
                    </UnstyledButton>
                  )}
                </span>
              );
            })}
          </nav>
          <div className="tavrin-top-bar-right">
            {config.topBarExtras?.({ navigate })}
            {config.showThemeToggle === false ? null : <ThemeSwitch />}
          </div>
        </header>
        <TabStrip
          tabs={tabs}
          activeId={activeId}
          onActivate={activateTab}
          onClose={(tabId) => void requestClose(tabId)}
        />
        <main className="tavrin-content">
          {tabs.map((tab) => (
            <TabPanel
              key={tab.id}
              tab={tab}
              active={tab.id === activeId}
              routes={config.tabRoutes}
              titleOf={titleOf}
              onPathChange={updateTabPath}
              openTab={openPageTab}
              guardClose={guardClose}
              scopeKeyed={config.scopeKeyed}
              tabProvider={config.tabProvider}
            />
          ))}
        </main>
      </div>
      {config.avatarDialog?.({
        opened: avatarDialogOpen,
        onClose: () => setAvatarDialogOpen(false),
        name,
        currentAvatarUrl: me?.avatarUrl,
        onSaved: (avatarUrl) => setMe({ ...me, avatarUrl }),
      })}
    </div>
  );
}

function firstBottom(groups: NavGroup[]): number {
  const index = groups.findIndex((g) => g.railPlacement === 'bottom');
  return index < 0 ? groups.length : index;
}
