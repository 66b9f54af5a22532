import { Alert, Button, Center, Group, Loader, Stack, Table, Text } from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { formatDateTime } from '../../i18n';
import { useAdsScope } from '../ads_scope_context';
import {
  FIRST_PAGE,
  moderationCreative,
  moderationStatus,
  moderationTime,
  moderationVersion,
  moveBack,
  moveTo,
  rejectionText,
} from './creative_rules';
import { fetchModerations } from './sb_creatives_client';
import { useStatusText } from './status_text';

/** The review records of one ad, page by page. */
export function ModerationTab({ adId }: { adId: string }) {
  const { t, i18n } = useTranslation(['ui', 'creative']);
  const { scope, scopedQueryKey } = useAdsScope();
  const statusText = useStatusText();
  const accountId = scope.adAccountId;
  const [trail, setTrail] = useState(FIRST_PAGE);
  const records = useQuery({
    queryKey: scopedQueryKey(['sb-creative-moderations', adId, trail.current]),
    queryFn: () => fetchModerations(accountId ?? '', adId, trail.current),
    enabled: accountId !== null,
  });
  const rows = records.data?.items ?? [];
  const nextToken = records.data?.nextToken ?? null;
  const notProvided = t('ui:not_provided');
  const when = (value: string | null) =>
    formatDateTime(value, { timeZone: scope.timezone, language: i18n.language });

  return (
    <Stack gap="sm">
      <Text size="sm" c="dimmed">
        {t(
          'ui:review_records_returned_by_the_platform_missing_versions_or_rejection_reasons_are_sho',
        )}
      </Text>
      {records.isPending && accountId ? (
        <Center py="lg">
          <Loader size="sm" />
        </Center>
      ) : records.isError ? (
        <Alert color="red" variant="light">
          <Group justify="space-between">
            {t('ui:could_not_load_review_history')}
            <Button size="xs" variant="light" color="red" onClick={() => void records.refetch()}>
              {t('ui:retry')}
            </Button>
          </Group>
        </Alert>
      ) : rows.length === 0 ? (
        <Text c="dimmed" size="sm" ta="center" py="lg">
          {t('ui:no_review_records_for_this_account')}
        </Text>
      ) : (
        <Table.ScrollContainer minWidth={720}>
          <Table aria-label={t('ui:creative_review_history')}>
            <Table.Thead>
              <Table.Tr>
                <Table.Th>{t('ui:creative')}</Table.Th>
                <Table.Th>{t('ui:version')}</Table.Th>
                <Table.Th>{t('ui:review_status')}</Table.Th>
                <Table.Th>{t('ui:rejection_reason')}</Table.Th>
                <Table.Th>{t('ui:last_submitted')}</Table.Th>
              </Table.Tr>
            </Table.Thead>
            <Table.Tbody>
              {rows.map((record, index) => {
                const status = moderationStatus(record);
                return (
                  <Table.Tr key={record.id ?? index}>
                    <Table.Td>{moderationCreative(record) ?? notProvided}</Table.Td>
                    <Table.Td>{moderationVersion(record) ?? notProvided}</Table.Td>
                    <Table.Td>
                      {status ? statusText(status) : t('creative:sb.preview.notProvided')}
                    </Table.Td>
                    <Table.Td>{rejectionText(record) ?? notProvided}</Table.Td>
                    <Table.Td>{when(moderationTime(record))}</Table.Td>
                  </Table.Tr>
                );
              })}
            </Table.Tbody>
          </Table>
        </Table.ScrollContainer>
      )}
      <Group justify="flex-end" gap="xs">
        <Button
          variant="default"
          size="xs"
          disabled={trail.previous.length === 0}
          onClick={() => setTrail(moveBack)}
        >
          {t('ui:previous')}
        </Button>
        <Button
          variant="default"
          size="xs"
          disabled={nextToken === null}
          onClick={() => {
            if (nextToken !== null) setTrail(moveTo(trail, nextToken));
          }}
        >
          {t('ui:next')}
        </Button>
      </Group>
    </Stack>
  );
}
