import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback } from 'react';
import type { NotificationAdapter } from './notification_adapter';

export const UNREAD_COUNT_KEY = ['ads-notifications-unread'] as const;
export const UNREAD_POLL_MS = 30_000;

/**
 * The unread count shared by the bell and the centre: polled while the bell is mounted, and set
 * directly by the stream and by every successful read or removal. A failed poll keeps the last value.
 */
export function useUnreadCount(adapter: NotificationAdapter) {
  const client = useQueryClient();
  const query = useQuery({
    queryKey: UNREAD_COUNT_KEY,
    queryFn: () => adapter.unreadCount(),
    refetchInterval: UNREAD_POLL_MS,
    retry: false,
  });
  const setCount = useCallback(
    (next: number | ((current: number) => number)) =>
      client.setQueryData<number>(UNREAD_COUNT_KEY, (current) =>
        Math.max(0, typeof next === 'function' ? next(current ?? 0) : next),
      ),
    [client],
  );
  return { count: query.data ?? 0, setCount };
}

export type SetUnreadCount = ReturnType<typeof useUnreadCount>['setCount'];
