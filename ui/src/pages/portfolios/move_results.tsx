import { Table } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { OutcomeBadge, outcomeKind } from '../../components/item_outcome';
import { moveOutcome, type MoveResultItem, type PortfolioCampaign } from './portfolios_client';

export interface MoveResultsProps {
  items: MoveResultItem[];
  campaigns: PortfolioCampaign[];
}

/**
 * What Amazon said about each campaign of a move. Only a success is confirmed; a failed or skipped
 * campaign without a message says that no reason was given, never that it was confirmed; a move
 * Amazon did not confirm reads as unknown, to be verified before moving the campaign again.
 */
export function MoveResults({ items, campaigns }: MoveResultsProps) {
  const { t } = useTranslation('portfolio');
  const nameOf = (item: MoveResultItem) =>
    campaigns.find((c) => c.campaignId === item.campaignId && c.type === item.type)?.name ||
    item.campaignId;
  const detailOf = (item: MoveResultItem) =>
    item.message ?? t(item.status === 'success' ? 'workbench.confirmed' : 'workbench.noReason');
  return (
    <Table aria-label={t('workbench.results')} striped>
      <Table.Thead>
        <Table.Tr>
          <Table.Th>{t('workbench.campaign')}</Table.Th>
          <Table.Th>{t('workbench.result')}</Table.Th>
          <Table.Th>{t('workbench.detail')}</Table.Th>
        </Table.Tr>
      </Table.Thead>
      <Table.Tbody>
        {items.map((item, index) => {
          const outcome = moveOutcome(item);
          return (
            <Table.Tr key={`${item.type}:${item.campaignId}:${index}`}>
              <Table.Td>{nameOf(item)}</Table.Td>
              <Table.Td>
                {outcomeKind(outcome) === 'unknown' ? (
                  <OutcomeBadge outcome={outcome} />
                ) : (
                  t(`workbench.${item.status}`)
                )}
              </Table.Td>
              <Table.Td>{detailOf(item)}</Table.Td>
            </Table.Tr>
          );
        })}
      </Table.Tbody>
    </Table>
  );
}
