// The product's hand-over to the workspace shell: brand, navigation, routes and the auth adapter.
import { apiRequest } from '../api';
import { hasAnyScope, tokenStore } from '../auth';
import logo from '../assets/logo.svg';
import { NAV_GROUPS } from './nav_groups';
import type { ShellConfig, ShellIdentity, ShellUser } from './shell_config';
import { TAB_ROUTES } from './tab_routes';

export const APP_NAME = 'Tavrin Ads';
export const FALLBACK_DISPLAY_NAME = 'Tavrin User';

/** `name` is the display name; `username` the part after " · " (company · user), else the whole. */
export function shellUser(authenticated: boolean, displayName: string): ShellUser | null {
  if (!authenticated) return null;
  const name = displayName === '' ? FALLBACK_DISPLAY_NAME : displayName;
  const cut = name.indexOf(' · ');
  return { name, username: cut >= 0 ? name.slice(cut + 3) : name };
}

function text(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

async function getMe(): Promise<ShellIdentity> {
  const me = await apiRequest<Record<string, unknown>>('/users/me');
  return {
    displayName: text(me?.displayName),
    email: text(me?.email),
    avatarUrl: text(me?.avatarUrl),
  };
}

export const SHELL_CONFIG: ShellConfig = {
  brand: { productTheme: 'ads', appName: APP_NAME, logo },
  navGroups: NAV_GROUPS,
  tabRoutes: TAB_ROUTES,
  i18nNs: 'nav',
  auth: {
    onAuthChanged: (listener) => tokenStore.onTokensChanged(() => listener()),
    getUser: () => shellUser(tokenStore.isAuthenticated(), tokenStore.displayName()),
    logout: async () => {
      await tokenStore.signOut({ destination: '/' });
      return true;
    },
    hasAnyScope: (scopes) => hasAnyScope(...scopes),
  },
  identityApi: { getMe },
  avatarMenu: [],
  showThemeToggle: true,
};
