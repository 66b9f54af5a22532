import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useMemo, useRef } from 'react';
import type { NotificationAdapter } from './notification_adapter';

export const UNREAD_COUNT_KEY = ['ads-notifications-unread'] as const;
export const UNREAD_POLL_MS = 30_000;

/** The unread count and the ways it changes. */
export interface UnreadCounter {
  count: number;
  /** Takes a count the service reported (stream, list answer, mark all, clear). */
  set: (value: number) => void;
  /** Notes the moment a read or removal is sent; hand the note to `lessOneSince`. */
  note: () => number;
  /**
   * One fewer unread after a confirmed read or removal, unless the service has reported the
   * count since `noted`: the stream announces the new count itself, and counting both would
   * take one too many off.
   */
  lessOneSince: (noted: number) => void;
}

/**
 * The unread count shared by the bell and the centre: polled while the bell is mounted and set
 * directly by the stream and by successful changes. A failed poll keeps the last value.
 */
export function useUnreadCount(adapter: NotificationAdapter): UnreadCounter {
  const client = useQueryClient();
  const reports = useRef(0);
  const query = useQuery({
    queryKey: UNREAD_COUNT_KEY,
    queryFn: () => adapter.unreadCount(),
    refetchInterval: UNREAD_POLL_MS,
    retry: false,
  });
  const set = useCallback(
    (value: number) => {
      reports.current += 1;
      client.setQueryData<number>(UNREAD_COUNT_KEY, Math.max(0, value));
    },
    [client],
  );
  const note = useCallback(() => reports.current, []);
  const lessOneSince = useCallback(
    (noted: number) => {
      if (reports.current !== noted) return;
      client.setQueryData<number>(UNREAD_COUNT_KEY, (current) => Math.max(0, (current ?? 0) - 1));
    },
    [client],
  );
  const count = query.data ?? 0;
  return useMemo(() => ({ count, set, note, lessOneSince }), [count, set, note, lessOneSince]);
}
