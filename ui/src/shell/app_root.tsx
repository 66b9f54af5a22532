import '@mantine/core/styles.css';
import '@mantine/notifications/styles.css';
import { Center, createTheme, Loader, MantineProvider } from '@mantine/core';
import { Notifications } from '@mantine/notifications';
import { QueryClientProvider } from '@tanstack/react-query';
import type { i18n as I18n } from 'i18next';
import { Fragment, lazy, Suspense, use, useEffect, useState, type ReactNode } from 'react';
import { I18nextProvider } from 'react-i18next';
import { createMemoryRouter, Outlet, RouterProvider } from 'react-router';
import { API_BASE, createQueryClient } from '../api';
import { AppAccessGate, AuthProvider, tokenStore, useAuth } from '../auth';
import {
  handOff,
  LaunchLinkListener,
  SignInScreen,
  SsoResultPage,
  completeSsoSignIn,
} from '../signin';
import { LoadingScreen } from './loading_screen';
import { ThemeProvider } from './theme_provider';
import './shell.css';

const kitTheme = createTheme({ primaryColor: 'red', defaultRadius: 'md' });

// The workspace and its pages load apart from the sign-in screen, which needs none of them.
const SignedInWorkspace = lazy(() => import('./signed_in_workspace'));

function CentredSpinner() {
  return (
    <Center h="100vh">
      <Loader color="red" />
    </Center>
  );
}

// Everything below is rebuilt when the user key changes: another user or organisation never
// sees the previous one's screens, tabs or cached data.
function UserRemount({ children }: { children: ReactNode }) {
  const [generation, setGeneration] = useState(0);
  useEffect(() => tokenStore.onUserChanged(() => setGeneration((n) => n + 1)), []);
  return <Fragment key={generation}>{children}</Fragment>;
}

function QueryCache({ children }: { children: ReactNode }) {
  const [client] = useState(createQueryClient);
  useEffect(() => () => client.clear(), [client]);
  return <QueryClientProvider client={client}>{children}</QueryClientProvider>;
}

function Translations({ ready, children }: { ready: Promise<I18n>; children: ReactNode }) {
  const instance = use(ready);
  return <I18nextProvider i18n={instance}>{children}</I18nextProvider>;
}

function OuterLayer() {
  const { sync } = useAuth();
  return (
    <>
      <LaunchLinkListener
        handoff={(ticket, confirmSwitch) => handOff(tokenStore, ticket, confirmSwitch)}
        afterHandoff={sync}
      />
      <Outlet />
    </>
  );
}

function SsoResultRoute() {
  const { sync } = useAuth();
  return (
    <SsoResultPage
      apiBase={API_BASE}
      complete={(answer) => completeSsoSignIn(tokenStore, answer, sync)}
    />
  );
}

// One history for the whole window, apart from the tabs: it only ever shows the result page.
function OuterRoutes() {
  const [router] = useState(() =>
    createMemoryRouter(
      [
        {
          element: <OuterLayer />,
          children: [
            { path: '/sso/result', element: <SsoResultRoute /> },
            { path: '*', element: null },
          ],
        },
      ],
      { initialEntries: ['/'] },
    ),
  );
  useEffect(() => () => router.dispose(), [router]);
  return <RouterProvider router={router} />;
}

function SignInGate() {
  const { isLoading, isAuthenticated, login } = useAuth();
  if (isLoading) return <CentredSpinner />;
  if (!isAuthenticated) return <SignInScreen apiBase={API_BASE} login={login} />;
  return (
    <Suspense fallback={<CentredSpinner />}>
      <SignedInWorkspace />
    </Suspense>
  );
}

export function AppRoot({ translations }: { translations: Promise<I18n> }) {
  return (
    <AppAccessGate>
      <UserRemount>
        <QueryCache>
          <ThemeProvider>
            {(resolved) => (
              <MantineProvider theme={kitTheme} forceColorScheme={resolved}>
                <Notifications position="top-right" />
                <Suspense fallback={<LoadingScreen />}>
                  <Translations ready={translations}>
                    <AuthProvider>
                      <OuterRoutes />
                      <SignInGate />
                    </AuthProvider>
                  </Translations>
                </Suspense>
              </MantineProvider>
            )}
          </ThemeProvider>
        </QueryCache>
      </UserRemount>
    </AppAccessGate>
  );
}
