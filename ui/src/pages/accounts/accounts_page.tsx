import { Badge, Button, Stack } from '@mantine/core';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ResourceTable, type ResourceColumn } from '../../components/resource_table';
import { ScopeBar, useAdsScope, type AdAccount } from '../../scope';
import { ACCOUNTS_KEY, isConnected, listAccounts } from './accounts_client';
import { DisconnectDialog } from './disconnect_dialog';

/** The ad accounts of the organisation under the scope bar. */
export function AccountsPage() {
  const { t } = useTranslation(['accounts', 'scope', 'nav']);
  const { canManage } = useAdsScope();
  const [disconnecting, setDisconnecting] = useState<AdAccount | null>(null);
  const columns = useMemo<ResourceColumn<AdAccount>[]>(
    () => [
      {
        key: 'accountName',
        label: t('scope:aria.account'),
        render: (account) => account.accountName || String(account.id),
      },
      { key: 'profileId', label: t('scope:aria.profile') },
      { key: 'marketplaceId', label: t('accounts:profiles.marketplace') },
      { key: 'currencyCode', label: t('accounts:profiles.currency') },
      { key: 'timezone', label: t('accounts:profiles.timezone') },
      {
        key: 'authStatus',
        label: t('accounts:list.authorization'),
        sortValue: (account) => (isConnected(account) ? 1 : 0),
        render: (account) =>
          isConnected(account) ? (
            <Badge color="green" variant="light">
              {t('accounts:list.connected')}
            </Badge>
          ) : (
            <Badge color="orange" variant="light">
              {t('accounts:list.reauth')}
            </Badge>
          ),
      },
    ],
    [t],
  );
  return (
    <Stack p="md" gap="md">
      {/* This is the page the connect button opens, so it has none. */}
      <ScopeBar showConnect={false} />
      <ResourceTable<AdAccount>
        title={t('nav:items.adAccounts')}
        queryKey={ACCOUNTS_KEY}
        list={listAccounts}
        columns={columns}
        searchKeys={['accountName', 'id', 'marketplaceId']}
        pagination={{ pageSize: 20 }}
        rowActions={
          canManage
            ? (account) =>
                account.isActive === false ? null : (
                  <Button
                    size="xs"
                    variant="subtle"
                    color="red"
                    onClick={() => setDisconnecting(account)}
                  >
                    {t('accounts:list.disconnect')}
                  </Button>
                )
            : undefined
        }
      />
      <DisconnectDialog account={disconnecting} onClose={() => setDisconnecting(null)} />
    </Stack>
  );
}

export default AccountsPage;
