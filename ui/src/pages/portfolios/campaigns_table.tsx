import { Checkbox, Table, Text } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import type { Portfolio, PortfolioCampaign } from './portfolios_client';

export const isArchived = (campaign: PortfolioCampaign) =>
  (campaign.state ?? '').toLowerCase() === 'archived';

export interface CampaignsTableProps {
  rows: PortfolioCampaign[];
  portfolios: Portfolio[];
  selected: ReadonlySet<string>;
  onSelect: (next: Set<string>) => void;
}

/** The shown campaigns with a selection; archived campaigns cannot be selected. */
export function CampaignsTable({ rows, portfolios, selected, onSelect }: CampaignsTableProps) {
  const { t } = useTranslation('portfolio');
  if (rows.length === 0) return <Text size="sm">{t('workbench.noCampaigns')}</Text>;
  const selectable = rows.filter((row) => !isArchived(row));
  const allSelected = selectable.length > 0 && selectable.every((row) => selected.has(row.id));
  const someSelected = selectable.some((row) => selected.has(row.id));
  const portfolioName = (campaign: PortfolioCampaign) => {
    if (!campaign.portfolioId) return t('workbench.unassigned');
    const found = portfolios.find((p) => (p.portfolioId ?? p.id) === campaign.portfolioId);
    return found?.portfolioName || campaign.portfolioId;
  };
  const toggle = (id: string, on: boolean) => {
    const next = new Set(selected);
    if (on) next.add(id);
    else next.delete(id);
    onSelect(next);
  };
  return (
    <Table striped>
      <Table.Thead>
        <Table.Tr>
          <Table.Th>
            <Checkbox
              aria-label={t('workbench.selectAll')}
              checked={allSelected}
              indeterminate={someSelected && !allSelected}
              disabled={selectable.length === 0}
              onChange={() =>
                onSelect(allSelected ? new Set() : new Set(selectable.map((row) => row.id)))
              }
            />
          </Table.Th>
          <Table.Th>{t('workbench.campaign')}</Table.Th>
          <Table.Th>{t('workbench.type')}</Table.Th>
          <Table.Th>{t('workbench.portfolio')}</Table.Th>
          <Table.Th>{t('workbench.status')}</Table.Th>
        </Table.Tr>
      </Table.Thead>
      <Table.Tbody>
        {rows.map((row) => (
          <Table.Tr key={row.id}>
            <Table.Td>
              <Checkbox
                aria-label={t('workbench.selectOne', { name: row.name || row.campaignId })}
                checked={selected.has(row.id)}
                disabled={isArchived(row)}
                onChange={(event) => toggle(row.id, event.currentTarget.checked)}
              />
            </Table.Td>
            <Table.Td>{row.name || row.campaignId}</Table.Td>
            <Table.Td>{row.type.toUpperCase()}</Table.Td>
            <Table.Td>{portfolioName(row)}</Table.Td>
            <Table.Td>{row.state ?? ''}</Table.Td>
          </Table.Tr>
        ))}
      </Table.Tbody>
    </Table>
  );
}
