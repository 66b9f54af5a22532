import { Button, Card, Drawer, Group, Select, SimpleGrid, Stack, Table, Text } from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { LoadFailed } from '../../components/load_failed';
import { UNAVAILABLE } from '../../i18n';
import { warningRowCells } from './warning_rows';
import {
  fetchWarningDetail,
  fetchWarningSummary,
  numberOf,
  WARNING_FIELDS,
  type WarningBasis,
  type WarningField,
  type WarningKind,
} from './warnings_client';
import { useBasisOptions } from './basis_options';

const CARD_LABELS: Record<WarningField, string> = {
  numImpressions: 'impressions_decrease',
  numClicks: 'clicks_decrease',
  numCSRT: 'conversion_rate_decrease',
  numACOS: 'acos_increase',
  absoluteNumImpressions: 'absolute_impressions_decrease',
  absoluteNumClicks: 'absolute_clicks_decrease',
  absoluteNumCSRT: 'absolute_conversion_rate_decrease',
  absoluteNumACOS: 'absolute_acos_increase',
};

// Conversion and ACOS move money directly, so their cards stand out.
const SEVERE: ReadonlySet<WarningField> = new Set([
  'numCSRT',
  'numACOS',
  'absoluteNumCSRT',
  'absoluteNumACOS',
]);

/** Keyword or product warnings against a basis: eight counts, each opening its rows. */
export function WarningTab({ kind }: { kind: WarningKind }) {
  const { t } = useTranslation('warning');
  const [basis, setBasis] = useState<WarningBasis>('yesterday');
  const [opened, setOpened] = useState<WarningField | null>(null);
  const basisOptions = useBasisOptions();
  const summary = useQuery({
    queryKey: ['warnings-indicator', kind, basis],
    queryFn: () => fetchWarningSummary(kind, basis),
  });
  const detail = useQuery({
    queryKey: ['warnings-indicator-detail', kind, basis, opened],
    queryFn: () => fetchWarningDetail(kind, basis, opened ?? 'numImpressions'),
    enabled: opened !== null,
  });

  const label = opened ? t(CARD_LABELS[opened]) : '';
  const rows = detail.data ?? [];
  return (
    <Stack gap="sm">
      <Group align="flex-end">
        <Select
          label={t('comparison_basis_545')}
          data={basisOptions}
          value={basis}
          onChange={(value) => setBasis((value as WarningBasis | null) ?? 'yesterday')}
          allowDeselect={false}
          w={220}
        />
        <Button variant="default" onClick={() => void summary.refetch()}>
          {t('refresh')}
        </Button>
      </Group>
      {summary.isError && (
        <LoadFailed
          message={t('load_failed.warnings')}
          retryLabel={t('load_failed.retry')}
          onRetry={() => void summary.refetch()}
        />
      )}
      <SimpleGrid cols={{ base: 2, md: 4 }}>
        {WARNING_FIELDS.map((field) => {
          const count = numberOf(summary.data, field);
          const severe = SEVERE.has(field);
          return (
            <Card
              key={field}
              withBorder
              padding="sm"
              data-severity={severe ? 'high' : 'normal'}
              style={severe ? { borderColor: 'var(--mantine-color-red-5)' } : undefined}
            >
              <Text size="sm" c={severe ? 'red' : 'orange'}>
                {t(CARD_LABELS[field])}
              </Text>
              <Text fw={600} size="xl">
                {count === undefined ? UNAVAILABLE : count}
              </Text>
              <Button
                variant="subtle"
                size="compact-sm"
                aria-label={`${t('open_details')} ${t(CARD_LABELS[field])}`}
                onClick={() => setOpened(field)}
              >
                {t('open_details')}
              </Button>
            </Card>
          );
        })}
      </SimpleGrid>
      <Drawer
        opened={opened !== null}
        onClose={() => setOpened(null)}
        position="right"
        size="xl"
        title={`${t(kind === 'keyword' ? 'keyword' : 'products')} ${t('alert_details')}${label} / ${basis}`}
      >
        <Table aria-label={label} striped>
          <Table.Thead>
            <Table.Tr>
              <Table.Th>{kind === 'keyword' ? t('keyword') : t('asin_sku')}</Table.Th>
              <Table.Th>{t('profile_campaign')}</Table.Th>
              <Table.Th>{t('current_period')}</Table.Th>
              <Table.Th>{t('comparison_550')}</Table.Th>
              <Table.Th>{t('change')}</Table.Th>
            </Table.Tr>
          </Table.Thead>
          <Table.Tbody>
            {rows.map((row, index) => {
              const cells = warningRowCells(row);
              return (
                <Table.Tr key={index}>
                  <Table.Td>{cells.subject}</Table.Td>
                  <Table.Td>{cells.owner}</Table.Td>
                  <Table.Td>{cells.current}</Table.Td>
                  <Table.Td>{cells.comparison}</Table.Td>
                  <Table.Td>{cells.change}</Table.Td>
                </Table.Tr>
              );
            })}
          </Table.Tbody>
        </Table>
        {detail.isError && (
          <LoadFailed
            message={t('load_failed.details')}
            retryLabel={t('load_failed.retry')}
            onRetry={() => void detail.refetch()}
          />
        )}
        {rows.length === 0 && detail.isSuccess && (
          <Text size="sm" c="dimmed" mt="sm">
            {t('no_detail_data')}
          </Text>
        )}
      </Drawer>
    </Stack>
  );
}
