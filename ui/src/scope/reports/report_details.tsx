import { Alert, Button, Group, Select, Stack, Text } from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { ResourceTable, rowsQueryKey, type ResourceColumn } from '../../components/resource_table';
import { currencySymbol, formatAmount, formatInteger, formatRatio, UNAVAILABLE } from '../../i18n';
import { useAdsScope } from '../ads_scope_context';
import { csvFileName, downloadCsv, reportCsv } from './report_csv';
import {
  DIMENSIONS,
  GRANULARITIES,
  kindsOf,
  type Dimension,
  type Granularity,
  type ReportAdType,
} from './report_kinds';
import {
  DETAILS_KEY,
  fetchReportDetails,
  REPORT_PAGE_SIZE,
  type DetailsQuery,
  type ReportRow,
} from './reports_client';
import { useKindText } from './use_kind_text';

export interface ReportDetailsProps {
  adType: ReportAdType;
  kind: string;
  dimension: Dimension;
  granularity: Granularity;
  asin: string | null;
  sku: string | null;
  page: number;
  onKind: (kind: string) => void;
  onDimension: (dimension: Dimension) => void;
  onGranularity: (granularity: Granularity) => void;
  onPage: (page: number) => void;
}

const plain = (value: unknown) =>
  value === null || value === undefined || value === '' ? UNAVAILABLE : String(value);

/** The command bar, the current page of report rows with paging, and their export. */
export function ReportDetails(props: ReportDetailsProps) {
  const { adType, kind, dimension, granularity, asin, sku, page } = props;
  const { t } = useTranslation('reports');
  const { scope, scopedQueryKey } = useAdsScope();
  const kindText = useKindText();
  const productMode = asin !== null || sku !== null;

  const query: DetailsQuery = { adType, kind, dimension, granularity, asin, sku, page };
  const tableKey = scopedQueryKey([DETAILS_KEY, kind, dimension, granularity, asin, sku, page]);
  const list = () => fetchReportDetails(scope, query);
  // The same cache entry as the table's own: the export and paging read what the table shows.
  const details = useQuery({ queryKey: rowsQueryKey(tableKey, {}), queryFn: list });
  const rows = details.data ?? [];
  const loading = details.isFetching;

  const symbol = scope.currency ? currencySymbol(scope.currency) : null;
  const withSymbol = (label: string) => (symbol ? `${label} (${symbol})` : label);
  const columns = useMemo<ResourceColumn<ReportRow>[]>(
    () => [
      { key: 'date', label: t('workbench.date'), render: (row) => plain(row.date) },
      {
        key: 'reportKind',
        label: t('workbench.reportType'),
        render: (row) => kindText(row.reportKind) ?? UNAVAILABLE,
      },
      {
        key: 'dimension',
        label: t('workbench.dimensionObject'),
        render: (row) => plain(row.dimension),
      },
      {
        key: 'impressions',
        label: t('workbench.impressions'),
        render: (row) => formatInteger(row.impressions),
      },
      { key: 'clicks', label: t('workbench.clicks'), render: (row) => formatInteger(row.clicks) },
      {
        key: 'spend',
        label: withSymbol(t('workbench.spend')),
        render: (row) => formatAmount(row.spend, scope.currency),
      },
      {
        key: 'sales',
        label: withSymbol(t('workbench.sales')),
        render: (row) => formatAmount(row.sales, scope.currency),
      },
      { key: 'orders', label: t('workbench.orders'), render: (row) => formatInteger(row.orders) },
      { key: 'acos', label: t('workbench.acos'), render: (row) => formatRatio(row.acos) },
    ],
    // withSymbol only reads the symbol.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [t, kindText, symbol, scope.currency],
  );

  const exportRows = () => downloadCsv(reportCsv(rows), csvFileName(kind, scope.from, scope.to));

  return (
    <Stack gap="sm">
      <Group gap="sm" align="flex-end" wrap="wrap">
        <Select
          label={t('workbench.reportType')}
          data={kindsOf(adType).map((value) => ({ value, label: kindText(value) ?? value }))}
          value={kind}
          disabled={productMode}
          allowDeselect={false}
          onChange={(value) => value && props.onKind(value)}
          w={240}
        />
        <Select
          label={t('workbench.dimension')}
          data={DIMENSIONS.map((value) => ({ value, label: t(`workbench.${value}`) }))}
          value={dimension}
          allowDeselect={false}
          onChange={(value) => value && props.onDimension(value as Dimension)}
          w={180}
        />
        <Select
          label={t('workbench.granularity')}
          data={GRANULARITIES.map((value) => ({ value, label: t(`workbench.${value}`) }))}
          value={granularity}
          allowDeselect={false}
          onChange={(value) => value && props.onGranularity(value as Granularity)}
          w={160}
        />
        <Button variant="default" loading={loading} onClick={() => void details.refetch()}>
          {t('workbench.refreshDetails')}
        </Button>
        <Button disabled={rows.length === 0} onClick={exportRows}>
          {t('workbench.exportLoaded', { count: rows.length })}
        </Button>
      </Group>
      {details.isError ? (
        <Alert color="red" variant="light" title={t('workbench.detailError')}>
          <Button size="xs" variant="light" color="red" onClick={() => void details.refetch()}>
            {t('workbench.retry')}
          </Button>
        </Alert>
      ) : (
        <ResourceTable<ReportRow>
          title={t('workbench.table')}
          queryKey={tableKey}
          list={list}
          columns={columns}
          emptyContent={t('workbench.emptyDetails')}
        />
      )}
      <Group justify="flex-end" gap="sm">
        <Button
          variant="default"
          size="xs"
          disabled={page === 0 || loading}
          onClick={() => props.onPage(page - 1)}
        >
          {t('workbench.previousPage')}
        </Button>
        <Text size="sm">{t('workbench.pageNumber', { page: page + 1 })}</Text>
        <Button
          variant="default"
          size="xs"
          disabled={rows.length < REPORT_PAGE_SIZE || loading}
          onClick={() => props.onPage(page + 1)}
        >
          {t('workbench.nextPage')}
        </Button>
      </Group>
      <Text size="xs" c="dimmed">
        {t('workbench.exportNote')}
      </Text>
    </Stack>
  );
}
