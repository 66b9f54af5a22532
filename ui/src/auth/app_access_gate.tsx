import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useState,
  type CSSProperties,
  type ReactNode,
} from 'react';
import { fetchAppAccess, PRODUCT_ID, type AccessResult } from './access';
import { tokenStore } from './default_store';
import { listenToSessionEvents } from './host_events';
import { AUTH_MESSAGES } from './messages';
import { SIGN_IN_ADDRESS, type TokenStore } from './token_store';

/** A check without an answer in this time counts as refused. */
export const ACCESS_CHECK_TIMEOUT_MS = 10_000;
export const ACCESS_RECHECK_INTERVAL_MS = 60_000;
/** A re-check that could not be made is tried again this soon, not only on the next tick. */
export const ACCESS_RETRY_MS = 15_000;

export const GATE_TEXTS = {
  checkingTitle: '正在验证应用授权',
  checkingText: '请稍候…',
  refusedTitle: '无法进入此应用',
  recheck: '重新检查',
  signOut: '退出当前账号',
} as const;

interface Recorded {
  key: string;
  result: AccessResult;
}

/**
 * What the workspace learns about the re-checks: `unconfirmed` while the last re-check could
 * not be made (the workspace stays, the gate retries); `retry` checks again at once.
 */
export interface AccessRecheckState {
  unconfirmed: boolean;
  retry: () => void;
}

const AccessRecheckContext = createContext<AccessRecheckState>({
  unconfirmed: false,
  retry: () => {},
});

export function useAccessRecheck(): AccessRecheckState {
  return useContext(AccessRecheckContext);
}

function checkKey(store: TokenStore, productId: string): string {
  return JSON.stringify([productId, store.userKey(), store.scopes()]);
}

// The gate sits outside the component kit's provider, so it styles itself.
const screenStyle: CSSProperties = {
  minHeight: '100vh',
  display: 'flex',
  flexDirection: 'column',
  alignItems: 'center',
  justifyContent: 'center',
  gap: 12,
  fontFamily: 'system-ui, sans-serif',
  textAlign: 'center',
  padding: 24,
};

function StatusScreen(props: {
  refusal: string | null;
  onRecheck: () => void;
  onSignOut: () => void;
}) {
  if (props.refusal === null) {
    return (
      <section style={screenStyle} aria-busy="true">
        <h1 style={{ fontSize: 20, margin: 0 }}>{GATE_TEXTS.checkingTitle}</h1>
        <p style={{ margin: 0 }}>{GATE_TEXTS.checkingText}</p>
      </section>
    );
  }
  return (
    <section style={screenStyle}>
      <h1 style={{ fontSize: 20, margin: 0 }}>{GATE_TEXTS.refusedTitle}</h1>
      <p role="alert" style={{ margin: 0 }}>
        {props.refusal}
      </p>
      <div style={{ display: 'flex', gap: 8 }}>
        <button type="button" onClick={props.onRecheck}>
          {GATE_TEXTS.recheck}
        </button>
        <button type="button" onClick={props.onSignOut}>
          {GATE_TEXTS.signOut}
        </button>
      </div>
    </section>
  );
}

/**
 * Outermost layer of the UI: a signed-in user sees the app only once the platform confirmed
 * access to this product; signed-out users pass through to the sign-in screen.
 */
export function AppAccessGate({
  children,
  productId = PRODUCT_ID,
  store = tokenStore,
}: {
  children: ReactNode;
  productId?: string;
  store?: TokenStore;
}) {
  const [initialised, setInitialised] = useState(false);
  const [trigger, setTrigger] = useState(0);
  const [tokenVersion, setTokenVersion] = useState(0);
  const [recorded, setRecorded] = useState<Recorded[]>([]);
  const [signOutError, setSignOutError] = useState<string | null>(null);
  // The user the gate has let in. Until another user signs in or the user signs out, only an
  // explicit refusal closes the app again: a check that could not be made, or one still running
  // after the scopes changed, must not throw away open tabs and unsaved edits.
  const [admitted, setAdmitted] = useState<string | null>(null);

  useEffect(() => {
    let mounted = true;
    const stopTokens = store.onTokensChanged((record) => {
      setTokenVersion((v) => v + 1);
      if (record === null) setAdmitted(null);
    });
    const stopEvents = listenToSessionEvents(() => void store.synchronise());
    void store.synchronise().finally(() => mounted && setInitialised(true));
    return () => {
      mounted = false;
      stopTokens();
      stopEvents();
    };
  }, [store]);

  useEffect(() => {
    const recheck = () => setTrigger((t) => t + 1);
    const timer = setInterval(recheck, ACCESS_RECHECK_INTERVAL_MS);
    window.addEventListener('focus', recheck);
    return () => {
      clearInterval(timer);
      window.removeEventListener('focus', recheck);
    };
  }, []);

  const authenticated = store.isAuthenticated();
  const key = checkKey(store, productId);

  useEffect(() => {
    if (!initialised || !authenticated) return;
    let settled = false;
    const controller = new AbortController();
    const user = store.userKey();
    const record = (result: AccessResult) => {
      if (settled) return;
      settled = true;
      setRecorded((list) => [...list.filter((r) => r.key !== key), { key, result }]);
      if (result.kind === 'approved') setAdmitted(user);
    };
    const timer = setTimeout(() => {
      record({ kind: 'unavailable', message: AUTH_MESSAGES.accessTimeout });
      controller.abort();
    }, ACCESS_CHECK_TIMEOUT_MS);
    fetchAppAccess({
      apiBase: store.apiBase,
      productId,
      accessToken: store.accessToken(),
      orgId: store.orgId(),
      signal: controller.signal,
    }).then(
      (result) => {
        if (!controller.signal.aborted) record(result);
      },
      (error: unknown) => {
        if (controller.signal.aborted) return;
        record({
          kind: 'unavailable',
          message: error instanceof Error ? error.message : String(error),
        });
      },
    );
    return () => {
      settled = true;
      clearTimeout(timer);
      controller.abort();
    };
  }, [initialised, authenticated, key, trigger, tokenVersion, store, productId]);

  const userKey = store.userKey();
  const result = recorded.find((r) => r.key === key)?.result ?? null;
  const approved = result?.kind === 'approved';
  const kept = authenticated && admitted !== null && admitted === userKey;
  const unconfirmed = kept && result?.kind === 'unavailable';

  const retry = useCallback(() => setTrigger((t) => t + 1), []);
  useEffect(() => {
    if (!unconfirmed) return undefined;
    const timer = setTimeout(retry, ACCESS_RETRY_MS);
    return () => clearTimeout(timer);
  }, [unconfirmed, retry, recorded]);
  const recheckState = useMemo(() => ({ unconfirmed, retry }), [unconfirmed, retry]);

  const onRecheck = useCallback(() => {
    setSignOutError(null);
    // The refusal gives way to "checking" while the new check runs.
    setRecorded((list) => list.filter((r) => r.key !== key || r.result.kind === 'approved'));
    setTrigger((t) => t + 1);
  }, [key]);
  const onSignOut = useCallback(() => {
    store.signOut({ destination: SIGN_IN_ADDRESS }).catch((error: unknown) => {
      setSignOutError(error instanceof Error ? error.message : String(error));
    });
  }, [store]);

  const open = initialised && (!authenticated || approved || (kept && result?.kind !== 'refused'));
  if (open) {
    return (
      <AccessRecheckContext.Provider value={recheckState}>{children}</AccessRecheckContext.Provider>
    );
  }
  const refusal =
    signOutError ??
    (initialised && result !== null && result.kind !== 'approved' ? result.message : null);
  return <StatusScreen refusal={refusal} onRecheck={onRecheck} onSignOut={onSignOut} />;
}
