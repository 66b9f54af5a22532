import { useCallback, useEffect, useRef, useState } from 'react';
import { useAdsScope } from './ads_scope_context';
import { useTabShown } from './tab_seams';
import { useWindowVisible } from './window_visibility';

/** The page can be seen: its tab is the shown one and the window is visible. */
export function usePageShown(): boolean {
  const tabShown = useTabShown();
  const windowVisible = useWindowVisible();
  return tabShown && windowVisible;
}

export interface PollingRule<T> {
  /** Time between two answers while polling. */
  intervalMs: number;
  /** Polling ends once the data reached a state that no longer changes. */
  isTerminal?: (data: T | undefined) => boolean;
  /** Polling off (for example while nothing is pending). */
  enabled?: boolean;
}

/** The part of a query the interval looks at. */
export interface PolledQuery<T> {
  state: { data: T | undefined };
}

export interface PollingOptions<T> {
  refetchInterval: (query: PolledQuery<T>) => number | false;
  refetchIntervalInBackground: false;
}

/** The interval for the query's current data: none when off, hidden or finished. */
export function pollInterval<T>(
  rule: PollingRule<T>,
  shown: boolean,
  data: T | undefined,
): number | false {
  if (rule.enabled === false || !shown) return false;
  if (rule.isTerminal?.(data)) return false;
  return rule.intervalMs;
}

/**
 * Query options that poll while the page can be seen: they pause while the page's tab or the
 * window is hidden and end at a terminal state. Used with a scoped query key, polling also ends
 * when the page unmounts or its scope changes, and an answer to the earlier scope lands under the
 * earlier key, never in what the page shows.
 */
export function usePolling<T>(rule: PollingRule<T>): PollingOptions<T> {
  const shown = usePageShown();
  const { intervalMs, isTerminal, enabled } = rule;
  const refetchInterval = useCallback(
    (query: PolledQuery<T>) =>
      pollInterval({ intervalMs, isTerminal, enabled }, shown, query.state.data),
    [intervalMs, isTerminal, enabled, shown],
  );
  return { refetchInterval, refetchIntervalInBackground: false };
}

/** Raised by `useScopeGuard` for work that settled after the page's scope changed. */
export class ScopeChangedError extends Error {
  constructor() {
    super('The advertising scope changed before the answer arrived');
    this.name = 'ScopeChangedError';
  }
}

/**
 * Guards work started outside the query cache (a submission, a one-off load): its answer is
 * dropped, as a ScopeChangedError, when the scope changed while it ran.
 */
export function useScopeGuard(): <T>(work: Promise<T>) => Promise<T> {
  const { scopeKey } = useAdsScope();
  const latest = useRef(scopeKey);
  useEffect(() => {
    latest.current = scopeKey;
  }, [scopeKey]);
  return useCallback(
    async <T>(work: Promise<T>) => {
      const startedIn = scopeKey;
      const answer = await work;
      if (latest.current !== startedIn) throw new ScopeChangedError();
      return answer;
    },
    [scopeKey],
  );
}

/** Whole seconds from `now` until `deadline` (never negative). */
export function secondsLeft(deadline: number, now: number): number {
  return Math.max(0, Math.ceil((deadline - now) / 1000));
}

/**
 * A countdown to `deadline` (epoch milliseconds) in whole seconds, null without one. It ticks
 * once a second while the page can be seen and stops at zero and on unmount.
 */
export function useCountdown(deadline: number | null): number | null {
  const shown = usePageShown();
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    // A new deadline counts from the present, not from the last tick.
    const timer = setTimeout(() => setNow(Date.now()), 0);
    return () => clearTimeout(timer);
  }, [deadline]);
  const left = deadline === null ? null : secondsLeft(deadline, now);
  useEffect(() => {
    if (left === null || left === 0 || !shown) return undefined;
    const timer = setTimeout(() => setNow(Date.now()), 1000);
    return () => clearTimeout(timer);
  }, [left, shown, now]);
  return left;
}

/**
 * The page's clock in epoch milliseconds, read again every `intervalMs` while the page can be
 * seen and at once when it is shown again; it stops on unmount.
 */
export function usePageClock(intervalMs: number): number {
  const shown = usePageShown();
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    // Shown again after a while: the clock catches up before it ticks on.
    if (!shown) return undefined;
    const timer = setTimeout(() => setNow(Date.now()), 0);
    return () => clearTimeout(timer);
  }, [shown]);
  useEffect(() => {
    if (!shown) return undefined;
    const timer = setTimeout(() => setNow(Date.now()), intervalMs);
    return () => clearTimeout(timer);
  }, [shown, intervalMs, now]);
  return now;
}
