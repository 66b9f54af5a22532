import { Button, Stack, Text } from '@mantine/core';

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
