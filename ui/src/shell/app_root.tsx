import './first_screen_styles';
import { Center, createTheme, Loader, MantineProvider } from '@mantine/core';
import type { i18n as I18n } from 'i18next';
import { Fragment, lazy, Suspense, use, useEffect, useState, type ReactNode } from 'react';
import { I18nextProvider } from 'react-i18next';
import { API_BASE } from '../api';
import { AppAccessGate, AuthProvider, tokenStore, useAuth } from '../auth';
// Straight from its module: the sign-in barrel also holds the launch-link listener and the
// result page, which load with the outer routes.
import { SignInScreen } from '../signin/signin_screen';
import { LoadingScreen } from './loading_screen';
import { ThemeProvider } from './theme_provider';
import './shell.css';

const kitTheme = createTheme({ primaryColor: 'red', defaultRadius: 'md' });

// The workspace and its pages (with the toasts, the notification centre, date pickers and
// charts) load apart from the sign-in screen, which needs none of them.
const SignedInWorkspace = lazy(() => import('./signed_in_workspace'));
const OuterRoutes = lazy(() => import('./outer_routes'));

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

function Translations({ ready, children }: { ready: Promise<I18n>; children: ReactNode }) {
  const instance = use(ready);
  return <I18nextProvider i18n={instance}>{children}</I18nextProvider>;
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
        <ThemeProvider>
          {(resolved) => (
            <MantineProvider theme={kitTheme} forceColorScheme={resolved}>
              <Suspense fallback={<LoadingScreen />}>
                <Translations ready={translations}>
                  <AuthProvider>
                    <Suspense fallback={null}>
                      <OuterRoutes />
                    </Suspense>
                    <SignInGate />
                  </AuthProvider>
                </Translations>
              </Suspense>
            </MantineProvider>
          )}
        </ThemeProvider>
      </UserRemount>
    </AppAccessGate>
  );
}
