import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { isApiError } from '../../api';
import { tokenStore } from '../../auth';
import { openThroughHost, useAdsScope, usePolling } from '../../scope';
import {
  authorizationProgress,
  consentLink,
  failureText,
  REFRESH_KEYS,
  sellerLink,
  startAuthorization,
  type AuthorizationRequest,
} from './accounts_client';
import {
  isRunning,
  isTerminal,
  restoredTask,
  START_UNSUPPORTED,
  storedOf,
  storedTaskRecord,
  type AuthorizationMode,
  type AuthorizationTask,
} from './authorization_task';

export const POLL_INTERVAL_MS = 2000;
/** Progress answers that end the task: the request is unknown, malformed or not the user's. */
const ENDING_STATUSES = [400, 403, 404];

export type TaskAction = 'retry' | 'copy' | 'open';

export interface Authorization {
  task: AuthorizationTask | null;
  running: boolean;
  busy: boolean;
  error: string | null;
  pollError: string | null;
  copied: boolean;
  start: (shopId: string, mode: AuthorizationMode) => Promise<void>;
  act: (action: TaskAction) => Promise<void>;
  /** Task actions are offered: the task still waits for the seller and nothing else runs. */
  canAct: boolean;
}

/** Invalidates everything the accounts page shows. */
export function useRefreshAccounts(): () => Promise<void> {
  const client = useQueryClient();
  return useCallback(async () => {
    await Promise.all(REFRESH_KEYS.map((queryKey) => client.invalidateQueries({ queryKey })));
  }, [client]);
}

/**
 * The authorization the accounts page follows: started here or restored from this window's
 * session, polled until it ends, and finished by moving the tab to the connected account.
 */
export function useAuthorization(): Authorization {
  const { setScope } = useAdsScope();
  const refresh = useRefreshAccounts();
  const record = useMemo(() => storedTaskRecord(tokenStore.orgId()), []);
  const [task, setTask] = useState<AuthorizationTask | null>(() => restoredTask(record.read()));
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [pollError, setPollError] = useState<string | null>(null);
  const [copied, setCopied] = useState(false);
  const mounted = useRef(true);
  const busyRef = useRef(false);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  // The latest task and scope setter, for answers that arrive after a render.
  const current = useRef(task);
  const scopeSetter = useRef(setScope);
  useEffect(() => {
    current.current = task;
    scopeSetter.current = setScope;
  }, [task, setScope]);

  const replaceTask = useCallback((next: AuthorizationTask | null) => {
    current.current = next;
    setTask(next);
  }, []);

  /** Merges a progress answer into the task it belongs to; an ending answer settles the task. */
  const settle = useCallback(
    (requestId: string, answer: AuthorizationRequest) => {
      const followed = current.current;
      if (!mounted.current || !followed || followed.requestId !== requestId) return;
      if (!isRunning(followed)) return;
      if (answer.requestId && answer.requestId !== requestId) return;
      setPollError(null);
      const next: AuthorizationTask = {
        ...followed,
        status: answer.status ?? followed.status,
        message: answer.message ?? followed.message,
        expiresAt: typeof answer.expiresAt === 'number' ? answer.expiresAt : followed.expiresAt,
      };
      replaceTask(next);
      if (!isTerminal(next.status)) return;
      record.remove();
      if (
        next.status === 'completed' &&
        answer.accountId !== undefined &&
        answer.accountId !== null
      ) {
        void refresh();
        scopeSetter.current({ adAccountId: String(answer.accountId), profileId: null });
      }
    },
    [record, refresh, replaceTask],
  );

  const pollFailed = useCallback(
    (requestId: string, caught: unknown) => {
      const followed = current.current;
      if (!mounted.current || !followed || followed.requestId !== requestId) return;
      if (!isRunning(followed)) return;
      const text = failureText(caught);
      setPollError(text);
      if (isApiError(caught) && ENDING_STATUSES.includes(caught.status)) {
        record.remove();
        replaceTask({ ...followed, status: 'failed', message: text });
      }
    },
    [record, replaceTask],
  );

  const running = isRunning(task);
  const polling = usePolling<AuthorizationRequest>({
    intervalMs: POLL_INTERVAL_MS,
    enabled: running,
    isTerminal: (data) => isTerminal(data?.status),
  });
  const shopId = task?.shopId ?? '';
  const requestId = task?.requestId ?? '';
  useQuery({
    queryKey: ['ads-authorization-progress', shopId, requestId],
    queryFn: async () => {
      try {
        const answer = await authorizationProgress(shopId, requestId);
        settle(requestId, answer);
        return answer;
      } catch (caught) {
        pollFailed(requestId, caught);
        throw caught;
      }
    },
    enabled: running,
    retry: false,
    gcTime: 0,
    refetchOnWindowFocus: false,
    ...polling,
  });

  /** Runs one start or action at a time; its result is dropped once the page is gone. */
  const exclusive = useCallback(async (work: () => Promise<void>) => {
    if (busyRef.current) return;
    busyRef.current = true;
    setBusy(true);
    setError(null);
    setCopied(false);
    setPollError(null);
    try {
      await work();
    } catch (caught) {
      if (mounted.current) setError(failureText(caught));
    } finally {
      busyRef.current = false;
      if (mounted.current) setBusy(false);
    }
  }, []);

  const start = useCallback(
    (shopId: string, mode: AuthorizationMode) =>
      exclusive(async () => {
        const started = await startAuthorization(shopId);
        if (!mounted.current) return;
        if (typeof started?.requestId !== 'string' || typeof started.expiresAt !== 'number')
          throw new Error(START_UNSUPPORTED);
        const next: AuthorizationTask = {
          shopId,
          requestId: started.requestId,
          expiresAt: started.expiresAt,
          mode,
          status: 'awaiting_seller',
        };
        replaceTask(next);
        record.write(storedOf(next));
        if (mode === 'seller') await openThroughHost(sellerLink(shopId, next.requestId));
      }),
    [exclusive, record, replaceTask],
  );

  const canAct = running && task.status !== 'processing' && !busy;
  const act = useCallback(
    (action: TaskAction) =>
      exclusive(async () => {
        if (!task || !isRunning(task) || task.status === 'processing') return;
        if (action === 'retry') {
          await openThroughHost(sellerLink(task.shopId, task.requestId));
          return;
        }
        const url = await consentLink(task.shopId, task.requestId);
        if (!mounted.current) return;
        if (action === 'copy') {
          await navigator.clipboard.writeText(url);
          if (mounted.current) setCopied(true);
        } else {
          await openThroughHost(url);
        }
      }),
    [exclusive, task],
  );

  return { task, running, busy, error, pollError, copied, start, act, canAct };
}
