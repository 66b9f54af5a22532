import { Text } from '@mantine/core';
import { useTranslation } from 'react-i18next';

/** The account's alert tasks; the inbox view is not part of this page yet. */
export function TaskInbox() {
  const { t } = useTranslation('warning');
  return (
    <Text size="sm" c="dimmed">
      {t('tasks_open_metric_diagnostics')}
    </Text>
  );
}
