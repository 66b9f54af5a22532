import { Anchor, Button, Loader, Table, Text } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { formatMoney } from '../../i18n';
import { policyOf, type Portfolio } from './portfolios_client';

const DASH = '—';

export interface PortfoliosTableProps {
  portfolios: Portfolio[];
  loading: boolean;
  /** Campaigns per `portfolioId`; null while the campaign list is not complete. */
  counts: Map<string, number> | null;
  currency: string | null;
  canEdit: boolean;
  onOpen: (portfolio: Portfolio) => void;
  onEdit: (portfolio: Portfolio) => void;
}

/** The portfolios with their budget policy, cap, period, campaign count and budget status. */
export function PortfoliosTable({
  portfolios,
  loading,
  counts,
  currency,
  canEdit,
  onOpen,
  onEdit,
}: PortfoliosTableProps) {
  const { t } = useTranslation('portfolio');
  if (loading) return <Loader size="sm" />;
  if (portfolios.length === 0) return <Text size="sm">{t('workbench.empty')}</Text>;
  const periodOf = (portfolio: Portfolio) => {
    const policy = policyOf(portfolio);
    if (policy === 'MONTHLY_RECURRING') return t('workbench.monthly');
    if (policy !== 'DATE_RANGE') return DASH;
    return `${(portfolio.startDate ?? '').slice(0, 10)} – ${(portfolio.endDate ?? '').slice(0, 10)}`;
  };
  const statusOf = (portfolio: Portfolio) =>
    portfolio.inBudget === false
      ? t('workbench.capReached')
      : portfolio.inBudget === true
        ? t('workbench.withinBudget')
        : t('workbench.unknownStatus');
  return (
    <Table striped>
      <Table.Thead>
        <Table.Tr>
          {(['name', 'policy', 'cap', 'period', 'count', 'status', 'action'] as const).map(
            (key) => (
              <Table.Th key={key}>{t(`workbench.${key}`)}</Table.Th>
            ),
          )}
        </Table.Tr>
      </Table.Thead>
      <Table.Tbody>
        {portfolios.map((portfolio) => {
          const key = portfolio.portfolioId ?? portfolio.id;
          return (
            <Table.Tr key={portfolio.id}>
              <Table.Td>
                <Anchor component="button" type="button" onClick={() => onOpen(portfolio)}>
                  {portfolio.portfolioName || portfolio.id}
                </Anchor>
              </Table.Td>
              <Table.Td>{t(`workbench.${policyOf(portfolio)}`)}</Table.Td>
              <Table.Td>
                {typeof portfolio.budgetAmount === 'number'
                  ? formatMoney(
                      portfolio.budgetAmount,
                      portfolio.budgetCurrency || currency || 'USD',
                    )
                  : DASH}
              </Table.Td>
              <Table.Td>{periodOf(portfolio)}</Table.Td>
              <Table.Td>{counts ? (counts.get(key) ?? 0) : DASH}</Table.Td>
              <Table.Td>{statusOf(portfolio)}</Table.Td>
              <Table.Td>
                <Button
                  size="compact-sm"
                  variant="light"
                  disabled={!canEdit}
                  onClick={() => onEdit(portfolio)}
                >
                  {t('workbench.edit')}
                </Button>
              </Table.Td>
            </Table.Tr>
          );
        })}
      </Table.Tbody>
    </Table>
  );
}
