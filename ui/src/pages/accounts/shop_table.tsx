import { Badge, Button, Group, Stack, Table, Text } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import type { AdAccount } from '../../scope';
import type { AuthorizationMode } from './authorization_task';
import { useReportStateCells } from './report_state_cells';
import { accessOf, type ShopRow } from './shop_rows';

const ACCESS_COLORS = { connected: 'green', reauth: 'orange', pending: 'gray' } as const;
const ACCESS_KEYS = {
  connected: 'list.connected',
  reauth: 'list.reauth',
  pending: 'list.pending',
} as const;

export interface RowActions {
  /** The shop whose authorization is running, if any. */
  runningShopId: string | null;
  startsBlocked: boolean;
  disconnectBlocked: boolean;
  canReadReports: boolean;
  onStart: (row: ShopRow, mode: AuthorizationMode) => void;
  onProgress: () => void;
  onDisconnect: (row: ShopRow, account: AdAccount) => void;
  onDetails: (row: ShopRow, account: AdAccount) => void;
}

function ShopTableRow({ row, actions }: { row: ShopRow; actions: RowActions }) {
  const { t } = useTranslation('accounts');
  const report = useReportStateCells(row.account, actions.canReadReports);
  const access = accessOf(row);
  const { shop, account } = row;
  const noSeller = !shop.sellerId;
  const startDisabled = actions.startsBlocked || noSeller;
  // A shop that has an account (connected or lapsed) is authorized again, not for the first time.
  return (
    <Table.Tr>
      <Table.Td>
        <Text size="sm" fw={500}>
          {shop.shopName}
        </Text>
        <Text size="xs" c="dimmed">
          {shop.sellerId || '—'}
        </Text>
      </Table.Td>
      <Table.Td>{row.site}</Table.Td>
      <Table.Td>{shop.browserProfileId ? t('list.bound') : t('list.unbound')}</Table.Td>
      <Table.Td>
        <Badge color={ACCESS_COLORS[access]} variant="light">
          {t(ACCESS_KEYS[access])}
        </Badge>
      </Table.Td>
      <Table.Td>{account?.profileId ? String(account.profileId) : '—'}</Table.Td>
      <Table.Td>{report.status}</Table.Td>
      <Table.Td>{report.time}</Table.Td>
      <Table.Td>
        {actions.runningShopId === shop.id ? (
          <Button size="xs" variant="light" onClick={actions.onProgress}>
            {t('list.progress')}
          </Button>
        ) : (
          <Stack gap={4}>
            <Group gap={4} wrap="nowrap">
              <Button
                size="xs"
                disabled={startDisabled}
                onClick={() => actions.onStart(row, shop.browserProfileId ? 'seller' : 'manual')}
              >
                {account ? t('list.reauthorize') : t('list.authorize')}
              </Button>
              <Button
                size="xs"
                variant="default"
                disabled={startDisabled}
                onClick={() => actions.onStart(row, 'manual')}
              >
                {t('list.otherBrowser')}
              </Button>
              {account && (
                <>
                  <Button
                    size="xs"
                    variant="subtle"
                    color="red"
                    disabled={actions.disconnectBlocked}
                    onClick={() => actions.onDisconnect(row, account)}
                  >
                    {t('list.disconnect')}
                  </Button>
                  <Button
                    size="xs"
                    variant="subtle"
                    onClick={() => actions.onDetails(row, account)}
                  >
                    {t('list.details')}
                  </Button>
                </>
              )}
            </Group>
            {noSeller && (
              <Text size="xs" c="orange">
                {t('list.missingSellerId')}
              </Text>
            )}
          </Stack>
        )}
      </Table.Td>
    </Table.Tr>
  );
}

/** The shops of one page with their connection, report state and actions. */
export function ShopTable({ rows, actions }: { rows: readonly ShopRow[]; actions: RowActions }) {
  const { t } = useTranslation('accounts');
  return (
    <Table.ScrollContainer minWidth={1000}>
      <Table aria-label={t('list.table')} verticalSpacing="xs">
        <Table.Thead>
          <Table.Tr>
            <Table.Th>{t('list.shop')}</Table.Th>
            <Table.Th>{t('list.site')}</Table.Th>
            <Table.Th>{t('list.browser')}</Table.Th>
            <Table.Th>{t('list.authorization')}</Table.Th>
            <Table.Th>{t('list.profile')}</Table.Th>
            <Table.Th>{t('reportState.statusColumn')}</Table.Th>
            <Table.Th>{t('reportState.timeColumn')}</Table.Th>
            <Table.Th>{t('list.actions')}</Table.Th>
          </Table.Tr>
        </Table.Thead>
        <Table.Tbody>
          {rows.map((row) => (
            <ShopTableRow key={row.shop.id} row={row} actions={actions} />
          ))}
        </Table.Tbody>
      </Table>
    </Table.ScrollContainer>
  );
}
