import { Badge, Stack } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { ResourceTable, type ResourceColumn } from '../../components/resource_table';
import { ScopeBar, type AdAccount } from '../../scope';
import { ACCOUNTS_KEY, isConnected, listAccounts } from './accounts_client';

/** The ad accounts of the organisation under the scope bar. */
export function AccountsPage() {
  const { t } = useTranslation(['accounts', 'scope', 'nav']);
  const columns: ResourceColumn<AdAccount>[] = [
    {
      key: 'accountName',
      label: t('scope:aria.account'),
      render: (account) => account.accountName || String(account.id),
    },
    { key: 'profileId', label: t('scope:aria.profile') },
    {
      key: 'marketplaceId',
      label: t('accounts:profiles.marketplace', { defaultValue: 'Marketplace' }),
    },
    { key: 'currencyCode', label: t('accounts:profiles.currency', { defaultValue: 'Currency' }) },
    { key: 'timezone', label: t('accounts:profiles.timezone', { defaultValue: 'Timezone' }) },
    {
      key: 'authStatus',
      label: t('accounts:list.authorization', { defaultValue: 'Advertising access' }),
      sortValue: (account) => (isConnected(account) ? 1 : 0),
      render: (account) =>
        isConnected(account) ? (
          <Badge color="green" variant="light">
            {t('accounts:list.connected', { defaultValue: 'Authorized' })}
          </Badge>
        ) : (
          <Badge color="orange" variant="light">
            {t('accounts:list.reauth', { defaultValue: 'Reauthorization required' })}
          </Badge>
        ),
    },
  ];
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
      />
    </Stack>
  );
}

export default AccountsPage;
