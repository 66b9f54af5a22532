import { useCallback, useEffect, useMemo, useState, type ReactNode } from 'react';
import { AuthContext, type AuthState } from './auth_context';
import { tokenStore } from './default_store';
import { listenToSessionEvents } from './host_events';
import { passwordSignIn, type Credentials } from './password_sign_in';
import { KEEP_ALIVE_INTERVAL_MS, type SignOutOptions, type TokenStore } from './token_store';

const LOGIN_FAILED = '登录失败,请重试';

function snapshot(store: TokenStore) {
  return {
    tokens: store.stored(),
    isAuthenticated: store.isAuthenticated(),
    displayName: store.displayName(),
  };
}

/** Keeps tokens alive: every 60 s, on focus, when back online and when the page shows again. */
function useKeepAlive(store: TokenStore): void {
  useEffect(() => {
    const tick = () => void store.keepAlive().catch(() => {});
    const onVisible = () => {
      if (document.visibilityState === 'visible') tick();
    };
    const timer = setInterval(tick, KEEP_ALIVE_INTERVAL_MS);
    window.addEventListener('focus', tick);
    window.addEventListener('online', tick);
    document.addEventListener('visibilitychange', onVisible);
    return () => {
      clearInterval(timer);
      window.removeEventListener('focus', tick);
      window.removeEventListener('online', tick);
      document.removeEventListener('visibilitychange', onVisible);
    };
  }, [store]);
}

export function AuthProvider({
  children,
  store = tokenStore,
}: {
  children: ReactNode;
  store?: TokenStore;
}) {
  const [state, setState] = useState(() => snapshot(store));
  const [isLoading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);

  const sync = useCallback(() => setState(snapshot(store)), [store]);

  useEffect(() => {
    let mounted = true;
    const stopTokens = store.onTokensChanged(() => sync());
    const resync = () => void store.synchronise().then(() => mounted && sync());
    const stopEvents = listenToSessionEvents(resync);
    void store.synchronise().finally(() => {
      if (!mounted) return;
      sync();
      setLoading(false);
    });
    return () => {
      mounted = false;
      stopTokens();
      stopEvents();
    };
  }, [store, sync]);

  useKeepAlive(store);

  const login = useCallback(
    async (credentials: Credentials) => {
      setError(null);
      try {
        await passwordSignIn(store, credentials);
        sync();
      } catch (failure) {
        const message =
          failure instanceof Error && failure.message !== '' ? failure.message : LOGIN_FAILED;
        setError(message);
        sync();
        throw failure instanceof Error ? failure : new Error(message);
      }
    },
    [store, sync],
  );

  const logout = useCallback((options?: SignOutOptions) => store.signOut(options), [store]);

  const value = useMemo<AuthState>(
    () => ({ ...state, isLoading, error, login, sync, logout }),
    [state, isLoading, error, login, sync, logout],
  );
  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}
