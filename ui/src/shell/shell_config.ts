import type { ComponentType, ReactNode } from 'react';
import type { NavGroup } from './nav_types';
import type { TabRoute } from './tab_routes';

export interface ShellUser {
  name: string;
  username: string;
  email?: string;
}

export interface ShellIdentity {
  displayName?: string;
  email?: string;
  avatarUrl?: string;
}

export interface ShellNavigation {
  /** Opens a path in the workspace as the rail and panel do. */
  navigate: (path: string) => void;
}

export interface AvatarDialogSlot {
  opened: boolean;
  onClose: () => void;
  name: string;
  currentAvatarUrl?: string;
  onSaved: (avatarUrl: string) => void;
}

export interface AvatarMenuEntry {
  key: string;
  label: string;
  onSelect: () => void;
  requiredScopes?: string[];
}

/** What the product hands the workspace shell. */
export interface ShellConfig {
  brand: { productTheme: string; appName: string; logo: string };
  navGroups: NavGroup[];
  tabRoutes: TabRoute[];
  i18nNs: string;
  auth: {
    /** Subscribes to token changes; answers the unsubscribe function. */
    onAuthChanged: (listener: () => void) => () => void;
    getUser: () => ShellUser | null;
    logout: () => Promise<boolean>;
    hasAnyScope: (scopes: string[]) => boolean;
  };
  identityApi?: { getMe: () => Promise<ShellIdentity> };
  /** Scope carry-over for a navigation target, given the query of the active tab. */
  resolveNavigation?: (path: string, activeQuery: string) => string;
  avatarMenu?: AvatarMenuEntry[];
  /** Top-bar controls placed before the theme switch (update pill, notification bell). */
  topBarExtras?: (shell: ShellNavigation) => ReactNode;
  /** The dialog behind the avatar menu's "change avatar" entry. */
  avatarDialog?: (props: AvatarDialogSlot) => ReactNode;
  showThemeToggle?: boolean;
  /** Wraps each page of a route marked to rebuild on scope change (keyed by the tab's scope). */
  scopeKeyed?: (page: ReactNode) => ReactNode;
  /** Per-tab provider around every page, inside the tab's history (the advertising scope). */
  tabProvider?: ComponentType<{ children: ReactNode }>;
}
