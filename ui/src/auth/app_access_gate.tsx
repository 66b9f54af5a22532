import { useCallback, useEffect, useState, type CSSProperties, type ReactNode } from 'react';
import { fetchAppAccess, PRODUCT_ID, type AccessResult } from './access';
import { tokenStore } from './default_store';
import { listenToSessionEvents } from './host_events';
import { AUTH_MESSAGES } from './messages';
import type { TokenStore } from './token_store';

/** A check without an answer in this time counts as refused. */
export const ACCESS_CHECK_TIMEOUT_MS = 10_000;
export const ACCESS_RECHECK_INTERVAL_MS = 60_000;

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

  useEffect(() => {
    let mounted = true;
    const stopTokens = store.onTokensChanged(() => setTokenVersion((v) => v + 1));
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
    const record = (result: AccessResult) => {
      if (settled) return;
      settled = true;
      setRecorded((list) => [...list.filter((r) => r.key !== key), { key, result }]);
    };
    const timer = setTimeout(() => {
      record({ kind: 'refused', message: AUTH_MESSAGES.accessTimeout });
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
          kind: 'refused',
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

  const onRecheck = useCallback(() => {
    setSignOutError(null);
    // The refusal gives way to "checking" while the new check runs.
    setRecorded((list) => list.filter((r) => r.key !== key || r.result.kind === 'approved'));
    setTrigger((t) => t + 1);
  }, [key]);
  const onSignOut = useCallback(() => {
    store.signOut({ destination: '/login' }).catch((error: unknown) => {
      setSignOutError(error instanceof Error ? error.message : String(error));
    });
  }, [store]);

  const result = recorded.find((r) => r.key === key)?.result ?? null;
  if (initialised && (!authenticated || result?.kind === 'approved')) return <>{children}</>;
  const refusal =
    signOutError ?? (initialised && result?.kind === 'refused' ? result.message : null);
  return <StatusScreen refusal={refusal} onRecheck={onRecheck} onSignOut={onSignOut} />;
}
