import { Group, Select, Stack, Table, Text } from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { LoadFailed } from '../../components/load_failed';
import { Chip, MutedText } from '../../components/metric_chip';
import { formatRatio, UNAVAILABLE } from '../../i18n';
import { useBasisOptions } from './basis_options';
import {
  fetchProfiles,
  fetchTopPerformers,
  numberOf,
  textOf,
  type WarningBasis,
} from './warnings_client';

// `acos` is a ratio, as everywhere else: above 0.30 (30 %) is costly.
const ACOS_DANGER = 0.3;

export function topAcosTone(acos: number | undefined): 'danger' | 'plain' | 'none' {
  if (acos === undefined) return 'none';
  return acos > ACOS_DANGER ? 'danger' : 'plain';
}

const dollars = (value: number | undefined) => `$${(value ?? 0).toFixed(2)}`;

/** The best performers of one advertising profile over a basis period. */
export function TopPerformers() {
  const { t } = useTranslation('warning');
  const [profile, setProfile] = useState<string | null>(null);
  const [basis, setBasis] = useState<WarningBasis>('yesterday');
  const basisOptions = useBasisOptions();
  const profiles = useQuery({
    queryKey: ['ads-all-profiles-for-warnings'],
    queryFn: fetchProfiles,
  });
  const top = useQuery({
    queryKey: ['warnings-top5', profile, basis],
    queryFn: () => fetchTopPerformers(profile ?? '', basis),
    enabled: profile !== null,
  });
  const options = (profiles.data ?? []).map((p) => ({
    value: p.id,
    label: `${p.countryCode || p.id} · ${p.id}`,
  }));
  const rows = top.data ?? [];

  return (
    <Stack gap="sm">
      <Group align="flex-end">
        <Select
          label={t('profile')}
          data={options}
          value={profile}
          onChange={setProfile}
          searchable
          w={320}
        />
        <Select
          label={t('basis')}
          data={basisOptions}
          value={basis}
          onChange={(value) => setBasis((value as WarningBasis | null) ?? 'yesterday')}
          allowDeselect={false}
          w={220}
        />
      </Group>
      {profile === null ? (
        <Text size="sm" c="dimmed">
          {t('select_a_profile_to_view_top_performers')}
        </Text>
      ) : (
        <>
          <Table aria-label="topN" striped>
            <Table.Thead>
              <Table.Tr>
                <Table.Th>{t('rank')}</Table.Th>
                <Table.Th>{t('name')}</Table.Th>
                <Table.Th>{t('type')}</Table.Th>
                <Table.Th>{t('spend')}</Table.Th>
                <Table.Th>{t('sales_556')}</Table.Th>
                <Table.Th>ACOS</Table.Th>
                <Table.Th>{t('clicks')}</Table.Th>
              </Table.Tr>
            </Table.Thead>
            <Table.Tbody>
              {rows.map((row, index) => {
                const acos = numberOf(row, 'acos');
                const tone = topAcosTone(acos);
                return (
                  <Table.Tr key={index}>
                    <Table.Td>#{index + 1}</Table.Td>
                    <Table.Td>{textOf(row, 'name', 'campaignName', 'keyword') ?? ''}</Table.Td>
                    <Table.Td>{textOf(row, 'type', 'recordType') ?? 'SP'}</Table.Td>
                    <Table.Td>{dollars(numberOf(row, 'cost', 'spend'))}</Table.Td>
                    <Table.Td>{dollars(numberOf(row, 'sales'))}</Table.Td>
                    <Table.Td>
                      {tone === 'none' ? (
                        <MutedText>{UNAVAILABLE}</MutedText>
                      ) : (
                        <Chip color={tone === 'danger' ? 'red' : 'gray'} data-tone={tone}>
                          {formatRatio(acos)}
                        </Chip>
                      )}
                    </Table.Td>
                    <Table.Td>{numberOf(row, 'clicks') ?? 0}</Table.Td>
                  </Table.Tr>
                );
              })}
            </Table.Tbody>
          </Table>
          {top.isError && (
            <LoadFailed
              message={t('load_failed.top')}
              retryLabel={t('load_failed.retry')}
              onRetry={() => void top.refetch()}
            />
          )}
          {rows.length === 0 && top.isSuccess && (
            <Text size="sm" c="dimmed">
              {t('no_top_performer_data')}
            </Text>
          )}
        </>
      )}
    </Stack>
  );
}
