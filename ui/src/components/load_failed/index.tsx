import { Button, Skeleton, Stack, Text } from '@mantine/core';
import type { ReactNode } from 'react';

export interface LoadFailedProps {
  message: string;
  retryLabel: string;
  onRetry: () => void;
}

/** A read that failed, in the page's own words, with a way to read again. */
export function LoadFailed({ message, retryLabel, onRetry }: LoadFailedProps) {
  return (
    <Stack gap="xs" align="flex-start">
      <Text size="sm" c="red">
        {message}
      </Text>
      <Button size="xs" variant="light" onClick={onRetry}>
        {retryLabel}
      </Button>
    </Stack>
  );
}

export interface ListStatesProps {
  /** The read behind the list. */
  query: { isError: boolean; isPending: boolean; refetch: () => unknown };
  failedMessage: string;
  retryLabel: string;
  empty: boolean;
  emptyText: string;
  children: ReactNode;
}

/** A read list's failure (with a retry), loading and empty states; else the list itself. */
export function ListStates({
  query,
  failedMessage,
  retryLabel,
  empty,
  emptyText,
  children,
}: ListStatesProps) {
  if (query.isError)
    return (
      <LoadFailed
        message={failedMessage}
        retryLabel={retryLabel}
        onRetry={() => void query.refetch()}
      />
    );
  if (query.isPending) return <Skeleton h={80} />;
  if (empty)
    return (
      <Text size="sm" c="dimmed">
        {emptyText}
      </Text>
    );
  return <>{children}</>;
}
