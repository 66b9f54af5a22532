import { Alert, Button, Center, Group, Loader, Modal, Stack, Table, Text } from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { CREATION_JOBS_KEY, fetchCreationJobs, withQuery, type CreationJob } from '../../../api';
import { JobStatusChip } from '../../../components/creation_job_status';
import { useAdsScope, usePageNavigation, usePolling } from '../../../scope';

const TASKS_POLL_MS = 3000;

const typeOf = (job: CreationJob) =>
  typeof job.input?.campaignType === 'string' ? job.input.campaignType : 'sponsoredProducts';

/** The account's creation jobs, reloaded while the dialog is open; each can be reopened. */
export function CreationTasksDialog({ opened, onClose }: { opened: boolean; onClose: () => void }) {
  const { t } = useTranslation('creation');
  const { scope, scopedQueryKey } = useAdsScope();
  const navigation = usePageNavigation();
  const accountId = scope.adAccountId ?? '';
  const polling = usePolling<CreationJob[]>({ intervalMs: TASKS_POLL_MS, enabled: opened });
  const jobs = useQuery({
    queryKey: scopedQueryKey(CREATION_JOBS_KEY),
    queryFn: () => fetchCreationJobs(accountId),
    enabled: opened && accountId !== '',
    ...polling,
  });
  const open = (job: CreationJob) =>
    navigation.openInThisTab(
      withQuery('/campaigns/new', { creationType: typeOf(job), job: job.id }),
      { withCurrentQuery: true },
    );
  const list = jobs.data ?? [];
  return (
    <Modal opened={opened} onClose={onClose} title={t('tasks')} size="xl">
      <Stack gap="md">
        {jobs.isPending && jobs.fetchStatus !== 'idle' ? (
          <Center p="md">
            <Loader size="sm" />
          </Center>
        ) : jobs.isError ? (
          <Alert color="red" variant="light">
            {jobs.error.message}
          </Alert>
        ) : list.length === 0 ? (
          <Text size="sm" c="dimmed">
            {t('empty')}
          </Text>
        ) : (
          <Table>
            <Table.Thead>
              <Table.Tr>
                <Table.Th>{t('name')}</Table.Th>
                <Table.Th>{t('status')}</Table.Th>
                <Table.Th>{t('action')}</Table.Th>
              </Table.Tr>
            </Table.Thead>
            <Table.Tbody>
              {list.map((job) => (
                <Table.Tr key={job.id}>
                  <Table.Td>{typeof job.input?.name === 'string' ? job.input.name : ''}</Table.Td>
                  <Table.Td>
                    <JobStatusChip status={job.status} />
                  </Table.Td>
                  <Table.Td>
                    <Button size="compact-sm" variant="light" onClick={() => open(job)}>
                      {t('view')}
                    </Button>
                  </Table.Td>
                </Table.Tr>
              ))}
            </Table.Tbody>
          </Table>
        )}
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose}>
            {t('close')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
