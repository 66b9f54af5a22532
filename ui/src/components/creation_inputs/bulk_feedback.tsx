import { Button, Group, List, Stack, Text } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { ISSUE_VALUE_LENGTH, type BulkIssue } from './bulk_lines';

/** Issues listed at once; a 10,000-line paste must not render 10,000 rows. */
export const SHOWN_ISSUES = 200;

export interface BulkFeedbackProps {
  count: number;
  max: number;
  issues: readonly BulkIssue[];
  /** Offered when a duplicate is flagged. */
  onDedupe?: () => void;
  disabled?: boolean;
}

export function BulkFeedback({ count, max, issues, onDedupe, disabled }: BulkFeedbackProps) {
  const { t } = useTranslation('creation');
  const hasDuplicate = issues.some((issue) => issue.code === 'duplicate');
  const shown = issues.slice(0, SHOWN_ISSUES);
  return (
    <Stack gap={4}>
      <Group justify="space-between" gap="sm">
        <Text size="sm" c={count > max ? 'red' : 'dimmed'}>
          {t('bulk.count', { count, max })}
        </Text>
        {hasDuplicate && onDedupe ? (
          <Button size="compact-sm" variant="light" onClick={onDedupe} disabled={disabled}>
            {t('bulk.dedupe')}
          </Button>
        ) : null}
      </Group>
      {shown.length > 0 ? (
        <List size="sm" c="red" spacing={2} aria-live="polite">
          {shown.map((issue) => (
            <List.Item key={`${issue.line}-${issue.code}`}>
              {[
                t('bulk.line', { line: issue.line }),
                t(`bulk.issues.${issue.code}`),
                issue.value.slice(0, ISSUE_VALUE_LENGTH),
              ].join(' · ')}
            </List.Item>
          ))}
        </List>
      ) : null}
      {issues.length > shown.length ? (
        <Text size="sm" c="red">
          {t('bulk.more', { count: issues.length - shown.length })}
        </Text>
      ) : null}
    </Stack>
  );
}
