// The product's hand-over to the workspace shell: brand, navigation, routes, the auth adapter,
// and the notification, update and profile pieces of the top bar and avatar menu.
import { hasAnyScope, tokenStore } from '../auth';
import logo from '../assets/logo.svg';
import {
  AvatarDialog,
  createNotificationAdapter,
  NotificationBell,
  profileClient,
  UpdatePill,
} from '../notify';
import { AdsScopeProvider, resolveNavigation, scopeKeyed } from '../scope';
import { APP_NAME } from '../signin';
import { NAV_GROUPS } from './nav_groups';
import type { ShellConfig, ShellUser } from './shell_config';
import { TAB_ROUTES } from './tab_routes';
import { PRODUCT_THEME } from './theme';

export const FALLBACK_DISPLAY_NAME = 'Tavrin User';

/** `name` is the display name; `username` the part after " · " (company · user), else the whole. */
export function shellUser(authenticated: boolean, displayName: string): ShellUser | null {
  if (!authenticated) return null;
  const name = displayName === '' ? FALLBACK_DISPLAY_NAME : displayName;
  const cut = name.indexOf(' · ');
  return { name, username: cut >= 0 ? name.slice(cut + 3) : name };
}

// One adapter for the document; its live stream follows the token store by itself.
const notifications = createNotificationAdapter();

export const SHELL_CONFIG: ShellConfig = {
  brand: { productTheme: PRODUCT_THEME, appName: APP_NAME, logo },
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
  identityApi: { getMe: () => profileClient.getMe() },
  topBarExtras: ({ navigate }) => (
    <>
      <UpdatePill />
      <NotificationBell adapter={notifications} onNavigate={navigate} />
    </>
  ),
  avatarDialog: (props) => <AvatarDialog {...props} />,
  avatarMenu: [],
  resolveNavigation,
  scopeKeyed,
  tabProvider: AdsScopeProvider,
  showThemeToggle: true,
};
