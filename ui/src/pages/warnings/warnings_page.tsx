import { Button, Group, Stack, Title } from '@mantine/core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { AlertInboxView, ScopeBar } from '../../scope';
import { Diagnostics } from './diagnostics';

/** Tasks and reminders: the account's alert inbox, or the organisation's metric diagnostics. */
export default function WarningsPage() {
  const { t } = useTranslation('warning');
  const [diagnostics, setDiagnostics] = useState(false);
  return (
    <Stack p="md" gap="md">
      <Group justify="space-between">
        <Title order={3}>{t('tasks_and_reminders')}</Title>
        <Button variant="default" onClick={() => setDiagnostics((shown) => !shown)}>
          {diagnostics ? t('back_to_tasks') : t('metric_diagnostics')}
        </Button>
      </Group>
      <ScopeBar showReportingFilters={false} />
      {diagnostics ? <Diagnostics /> : <AlertInboxView />}
    </Stack>
  );
}
