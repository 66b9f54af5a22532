import { Button, Table } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import type { ReportRow } from '../../api';
import { figureValue, formatMoney, UNAVAILABLE } from '../../i18n';
import { placementKeyOf } from './placement_rules';
import { PLACEMENT_KEYS, type PlacementSetting } from './placements_client';

export interface PerformanceTableProps {
  settings: readonly PlacementSetting[];
  rows: readonly ReportRow[];
  currency: string | null;
  /** Why Preview adjustment is unavailable for every placement, if it is. */
  locked: boolean;
  onAdjust: (placement: string, current: number) => void;
}

const acosText = (value: unknown) => {
  const acos = figureValue(value as number | null | undefined);
  return acos === null ? UNAVAILABLE : `${(acos * 100).toFixed(2)}%`;
};

/** One row per placement: its current adjustment beside its performance over the report dates. */
export function PerformanceTable({
  settings,
  rows,
  currency,
  locked,
  onAdjust,
}: PerformanceTableProps) {
  const { t } = useTranslation('placement');
  return (
    <Table striped aria-label={t('workbench.performance')}>
      <Table.Thead>
        <Table.Tr>
          <Table.Th>{t('workbench.placement')}</Table.Th>
          <Table.Th>{t('workbench.current')}</Table.Th>
          <Table.Th>{t('workbench.spend')}</Table.Th>
          <Table.Th>{t('workbench.sales')}</Table.Th>
          <Table.Th>{t('workbench.acos')}</Table.Th>
          <Table.Th>{t('workbench.action')}</Table.Th>
        </Table.Tr>
      </Table.Thead>
      <Table.Tbody>
        {PLACEMENT_KEYS.map((key) => {
          const setting = settings.find((entry) => entry.placement === key);
          const row = rows.find((entry) => placementKeyOf(String(entry.dimension ?? '')) === key);
          const spend = row ? (row.spend ?? row.cost) : null;
          return (
            <Table.Tr key={key}>
              <Table.Td>{t(`workbench.${key}`)}</Table.Td>
              <Table.Td>{setting ? `${setting.percentage}%` : UNAVAILABLE}</Table.Td>
              <Table.Td>{formatMoney(spend, currency)}</Table.Td>
              <Table.Td>{formatMoney(row?.sales, currency)}</Table.Td>
              <Table.Td>{acosText(row?.acos)}</Table.Td>
              <Table.Td>
                <Button
                  size="xs"
                  variant="light"
                  aria-label={`${t('workbench.adjust')} ${t(`workbench.${key}`)}`}
                  disabled={!setting || locked}
                  onClick={() => setting && onAdjust(key, setting.percentage)}
                >
                  {t('workbench.adjust')}
                </Button>
              </Table.Td>
            </Table.Tr>
          );
        })}
      </Table.Tbody>
    </Table>
  );
}
