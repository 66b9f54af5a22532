import {
  Alert,
  Anchor,
  Button,
  Center,
  Group,
  Loader,
  Modal,
  Select,
  Stack,
  Table,
  Tabs,
  Text,
  TextInput,
  Title,
} from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useAdsScope } from '../ads_scope_context';
import { ScopeBar } from '../scope_bar';
import {
  changedFields,
  displayValue,
  effectiveSource,
  fetchAuditLog,
  formatLogTime,
  SOURCE_TABS,
  sourceLabel,
  TAB_LABELS,
  viewerZone,
  visibleRecords,
  type AuditRecord,
  type SourceTab,
} from './audit_records';

export interface OperationLogViewProps {
  /** Inside another page: no heading and no scope bar. */
  embedded?: boolean;
  /** Restrict the log to one object. */
  entityId?: string | null;
  entityKind?: string | null;
  /** Where the scope bar's connect action leads (pages pass their navigation). */
  onConnect?: () => void;
}

type ZoneChoice = 'site' | 'viewer';

function SourceText({ record }: { record: AuditRecord }) {
  const { t } = useTranslation('ui');
  const label = sourceLabel(effectiveSource(record));
  return <>{'key' in label ? t(label.key) : label.text}</>;
}

function ChangeSummary({ record }: { record: AuditRecord }) {
  const changes = changedFields(record).slice(0, 2);
  if (changes.length === 0) return <>—</>;
  return (
    <Stack gap={0}>
      {changes.map((change) => (
        <Text key={change.field} size="sm">
          {change.field}: {displayValue(change.before)} → {displayValue(change.after)}
        </Text>
      ))}
    </Stack>
  );
}

interface DetailsProps {
  record: AuditRecord | null;
  time: (record: AuditRecord) => string;
  zone: string;
  onClose: () => void;
}

function ActionDetails({ record, time, zone, onClose }: DetailsProps) {
  const { t } = useTranslation('ui');
  const changes = record ? changedFields(record) : [];
  return (
    <Modal opened={record !== null} onClose={onClose} title={t('action_details')} size="lg">
      {record && (
        <Stack gap="sm">
          <Text fw={600}>
            {[record.entityKind, record.entityId].map((part) => displayValue(part)).join(' · ')}
          </Text>
          <Text size="sm">
            {time(record)} · {zone}
          </Text>
          <Text size="sm">
            {t('performed_by')}
            {record.performedBy || t('not_recorded')}
            {t('action')}
            {displayValue(record.action)}
          </Text>
          <Table aria-label={t('changes')}>
            <Table.Thead>
              <Table.Tr>
                <Table.Th>{t('field')}</Table.Th>
                <Table.Th>{t('before')}</Table.Th>
                <Table.Th>{t('after')}</Table.Th>
              </Table.Tr>
            </Table.Thead>
            <Table.Tbody>
              {changes.length === 0 ? (
                <Table.Tr>
                  <Table.Td colSpan={3}>
                    <Text size="sm" c="dimmed">
                      {t('no_business_field_changes_to_display')}
                    </Text>
                  </Table.Td>
                </Table.Tr>
              ) : (
                changes.map((change) => (
                  <Table.Tr key={change.field}>
                    <Table.Td>{change.field}</Table.Td>
                    <Table.Td>{displayValue(change.before)}</Table.Td>
                    <Table.Td>{displayValue(change.after)}</Table.Td>
                  </Table.Tr>
                ))
              )}
            </Table.Tbody>
          </Table>
        </Stack>
      )}
    </Modal>
  );
}

/**
 * The latest recorded changes of the scope's ad account (or of one object of it): who or what
 * made them, when, and the business fields that changed. It only reads.
 */
export function OperationLogView({
  embedded = false,
  entityId = null,
  entityKind = null,
  onConnect,
}: OperationLogViewProps) {
  const { t, i18n } = useTranslation('ui');
  const { scope, scopedQueryKey, scopeError } = useAdsScope();
  const [tab, setTab] = useState<SourceTab>('all');
  const [filter, setFilter] = useState('');
  const [zoneChoice, setZoneChoice] = useState<ZoneChoice>('site');
  const [open, setOpen] = useState<AuditRecord | null>(null);

  const log = useQuery({
    queryKey: scopedQueryKey(['audit-log', entityId ?? '', entityKind ?? '']),
    queryFn: () => fetchAuditLog({ accountId: scope.adAccountId, entityKind, entityId }),
    enabled: scopeError === null,
  });
  const zone = zoneChoice === 'viewer' ? viewerZone() : scope.timezone || 'UTC';
  const language = i18n.language;
  const time = (record: AuditRecord) => formatLogTime(record.performedAt, zone, language);
  const rows = useMemo(() => visibleRecords(log.data ?? [], tab, filter), [log.data, tab, filter]);

  return (
    <Stack gap="md">
      {!embedded && (
        <>
          <ScopeBar showReportingFilters={false} onConnect={onConnect} />
          <Title order={2}>{t('activity_log')}</Title>
        </>
      )}
      <Tabs value={tab} onChange={(value) => setTab((value as SourceTab | null) ?? 'all')}>
        <Tabs.List aria-label={t('action_source')}>
          {SOURCE_TABS.map((key) => (
            <Tabs.Tab key={key} value={key}>
              {t(TAB_LABELS[key])}
            </Tabs.Tab>
          ))}
        </Tabs.List>
      </Tabs>
      <Group gap="sm">
        <TextInput
          aria-label={t('filter_logs')}
          placeholder={t('object_type_or_action')}
          value={filter}
          onChange={(event) => setFilter(event.currentTarget.value)}
          w={280}
        />
        <Select
          aria-label={t('log_time_zone')}
          data={[
            { value: 'site', label: t('marketplace_time') },
            { value: 'viewer', label: t('viewer_time') },
          ]}
          value={zoneChoice}
          onChange={(value) => setZoneChoice(value === 'viewer' ? 'viewer' : 'site')}
          allowDeselect={false}
          w={200}
        />
        <Text size="sm" c="dimmed" data-testid="log-zone">
          {zone}
        </Text>
        <Button variant="default" onClick={() => void log.refetch()}>
          {t('refresh')}
        </Button>
      </Group>
      {log.isError ? (
        <Alert color="red" role="alert">
          <Group justify="space-between">
            <Text size="sm">{t('could_not_load_logs')}</Text>
            <Button size="xs" variant="light" onClick={() => void log.refetch()}>
              {t('retry')}
            </Button>
          </Group>
        </Alert>
      ) : log.isPending && scopeError === null ? (
        <Center py="lg">
          <Loader size="sm" />
        </Center>
      ) : (
        <Table.ScrollContainer minWidth={900}>
          <Table aria-label={t('activity_log')} verticalSpacing="xs">
            <Table.Thead>
              <Table.Tr>
                <Table.Th>{t('time')}</Table.Th>
                <Table.Th>{t('object')}</Table.Th>
                <Table.Th>{t('source')}</Table.Th>
                <Table.Th>{t('before_after')}</Table.Th>
                <Table.Th>{t('result')}</Table.Th>
                <Table.Th>{t('related')}</Table.Th>
              </Table.Tr>
            </Table.Thead>
            <Table.Tbody>
              {rows.length === 0 ? (
                <Table.Tr>
                  <Table.Td colSpan={6}>
                    <Text size="sm" c="dimmed" ta="center">
                      {t('no_logs_match_these_filters')}
                    </Text>
                  </Table.Td>
                </Table.Tr>
              ) : (
                rows.map((record) => (
                  <Table.Tr key={String(record.id)}>
                    <Table.Td>{time(record)}</Table.Td>
                    <Table.Td>
                      <Text size="xs" c="dimmed">
                        {displayValue(record.entityKind)}
                      </Text>
                      <Anchor
                        component="button"
                        type="button"
                        size="sm"
                        onClick={() => setOpen(record)}
                      >
                        {displayValue(record.entityId)}
                      </Anchor>
                    </Table.Td>
                    <Table.Td>
                      <SourceText record={record} />
                    </Table.Td>
                    <Table.Td>
                      <ChangeSummary record={record} />
                    </Table.Td>
                    <Table.Td>
                      {record.result || t('recorded')} · {displayValue(record.action)}
                    </Table.Td>
                    <Table.Td>
                      <Button size="xs" variant="subtle" onClick={() => setOpen(record)}>
                        {t('details')}
                      </Button>
                    </Table.Td>
                  </Table.Tr>
                ))
              )}
            </Table.Tbody>
          </Table>
        </Table.ScrollContainer>
      )}
      <Text size="xs" c="dimmed">
        {t('latest_200_records_missing_sources_approvers_and_platform_results_are_not_inferred')}
      </Text>
      <ActionDetails record={open} time={time} zone={zone} onClose={() => setOpen(null)} />
    </Stack>
  );
}
