import { Card, Group, Stack, Table, Text, TextInput, Title } from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { LoadFailed } from '../../components/load_failed';
import { LineChart } from '../../components/line_chart';
import {
  fetchCpcSeries,
  fetchSaleOrders,
  numberOf,
  textOf,
  type SkuQuery,
} from './warnings_client';

const SALE_ROWS = 20;
const dollars = (value: number | undefined) => `$${(value ?? 0).toFixed(2)}`;

/** One SKU's daily CPC as a chart, with its orders and sales beside the advertised ones. */
export function CpcCurve() {
  const { t } = useTranslation('warning');
  const [input, setInput] = useState<SkuQuery>({ sellerid: '', sku: '', marketplaceid: '' });
  const q: SkuQuery = {
    sellerid: input.sellerid.trim(),
    sku: input.sku.trim(),
    marketplaceid: input.marketplaceid.trim(),
  };
  const ready = q.sellerid !== '' && q.sku !== '' && q.marketplaceid !== '';
  const cpc = useQuery({
    queryKey: ['warnings-cpc', q.sellerid, q.sku, q.marketplaceid],
    queryFn: () => fetchCpcSeries(q),
    enabled: ready,
  });
  const orders = useQuery({
    queryKey: ['warnings-saleorder', q.sellerid, q.sku, q.marketplaceid],
    queryFn: () => fetchSaleOrders(q),
    enabled: ready,
  });
  const field = (name: keyof SkuQuery, label: string) => (
    <TextInput
      label={label}
      value={input[name]}
      onChange={(event) => {
        const value = event.currentTarget.value;
        setInput((current) => ({ ...current, [name]: value }));
      }}
    />
  );
  const points = (cpc.data ?? []).map((row) => ({
    date: textOf(row, 'date', 'day') ?? '',
    cpc: numberOf(row, 'cpc') ?? 0,
  }));
  const sales = (orders.data ?? []).slice(0, SALE_ROWS);

  return (
    <Stack gap="sm">
      <Group align="flex-end">
        {field('sellerid', t('seller_id'))}
        {field('sku', t('sku'))}
        {field('marketplaceid', t('marketplace_id'))}
      </Group>
      {!ready ? (
        <Text size="sm" c="dimmed">
          {t('enter_a_seller_id_sku_and_marketplace_id_to_view_cpc_and_sales_trends')}
        </Text>
      ) : (
        <>
          <Card withBorder>
            <Title order={5}>{t('cpc_trend')}</Title>
            {cpc.isError ? (
              <LoadFailed
                message={t('load_failed.cpc')}
                retryLabel={t('load_failed.retry')}
                onRetry={() => void cpc.refetch()}
              />
            ) : points.length === 0 && !cpc.isPending ? (
              <Text size="sm" c="dimmed">
                {t('no_cpc_data_for_this_sku')}
              </Text>
            ) : (
              <LineChart
                data={points}
                xKey="date"
                series={[{ key: 'cpc', label: 'CPC', color: 'var(--mantine-color-blue-6)' }]}
                label={t('cpc_trend')}
                formatValue={(value) => `$${value.toFixed(2)}`}
              />
            )}
          </Card>
          <Card withBorder>
            <Title order={5}>{t('sales_order_comparison')}</Title>
            <Table aria-label="saleorder" striped>
              <Table.Thead>
                <Table.Tr>
                  <Table.Th>{t('date')}</Table.Th>
                  <Table.Th>{t('order_count')}</Table.Th>
                  <Table.Th>{t('sales')}</Table.Th>
                  <Table.Th>{t('ad_orders')}</Table.Th>
                </Table.Tr>
              </Table.Thead>
              <Table.Tbody>
                {sales.map((row, index) => (
                  <Table.Tr key={index}>
                    <Table.Td>{textOf(row, 'date', 'day') ?? ''}</Table.Td>
                    <Table.Td>{numberOf(row, 'orderCount', 'orders') ?? 0}</Table.Td>
                    <Table.Td>{dollars(numberOf(row, 'sales'))}</Table.Td>
                    <Table.Td>{numberOf(row, 'adOrders', 'attributedOrders') ?? 0}</Table.Td>
                  </Table.Tr>
                ))}
              </Table.Tbody>
            </Table>
            {orders.isError && (
              <LoadFailed
                message={t('load_failed.orders')}
                retryLabel={t('load_failed.retry')}
                onRetry={() => void orders.refetch()}
              />
            )}
            {sales.length === 0 && orders.isSuccess && (
              <Text size="sm" c="dimmed">
                {t('no_sales_order_data')}
              </Text>
            )}
          </Card>
        </>
      )}
    </Stack>
  );
}
