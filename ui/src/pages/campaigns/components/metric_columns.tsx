import type { TFunction } from 'i18next';
import type { ReactNode } from 'react';
import { MetricChip } from '../../../components/metric_chip';
import type { ResourceColumn, ResourceRow } from '../../../components/resource_table';
import {
  acosChip,
  figureValue,
  formatInteger,
  formatMoney,
  formatRatio,
  roasChip,
} from '../../../i18n';
import type { CampaignMetrics } from '../campaigns_client';

export type MetricKey = keyof CampaignMetrics;

type WithMetrics = ResourceRow & { metrics?: CampaignMetrics | null };

const FORMAT: Record<
  MetricKey,
  (value: CampaignMetrics[MetricKey], currency: string | null) => ReactNode
> = {
  impressions: (value) => formatInteger(value),
  clicks: (value) => formatInteger(value),
  orders: (value) => formatInteger(value),
  ctr: (value) => formatRatio(value),
  spend: (value, currency) => formatMoney(value, currency),
  sales: (value, currency) => formatMoney(value, currency),
  acos: (value) => <MetricChip chip={acosChip(value)} />,
  roas: (value) => <MetricChip chip={roasChip(value)} />,
};

/**
 * Figure columns in their formats, sorted on the figure itself. `labels` names each column's
 * locale key ("campaign:metrics.spend").
 */
export function metricColumns<T extends WithMetrics>(
  keys: readonly MetricKey[],
  labels: Partial<Record<MetricKey, string>>,
  currency: string | null,
  t: TFunction,
): ResourceColumn<T>[] {
  return keys.map((key) => ({
    key,
    label: t(labels[key] ?? `campaign:metrics.${key}`),
    sortValue: (row: T) => figureValue(row.metrics?.[key]),
    render: (row: T) => FORMAT[key](row.metrics?.[key], currency),
  }));
}
