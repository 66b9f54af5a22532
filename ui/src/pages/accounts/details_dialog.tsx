import {
  Alert,
  Anchor,
  Button,
  Group,
  Loader,
  Modal,
  Stack,
  Table,
  Text,
  Title,
} from '@mantine/core';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { AdAccount, AdProfile } from '../../scope';
import {
  failureText,
  listProfiles,
  listStores,
  PROFILES_KEY,
  STORES_KEY,
  syncProfiles,
  type Store,
} from './accounts_client';

const dash = (value: unknown, empty = '-') =>
  value === null || value === undefined || value === '' ? empty : String(value);

function StoresOfProfile({ profileId }: { profileId: string }) {
  const { t } = useTranslation('accounts');
  const stores = useQuery({
    queryKey: [STORES_KEY, profileId],
    queryFn: () => listStores(profileId),
  });
  return (
    <Stack gap="xs">
      <Title order={5}>{t('stores.sectionTitle', { prefix: profileId.slice(0, 12) })}</Title>
      {stores.isPending ? (
        <Loader size="sm" />
      ) : stores.isError ? (
        <Alert color="red">{failureText(stores.error)}</Alert>
      ) : stores.data.length === 0 ? (
        <Text size="sm" c="dimmed">
          {t('empty.noStores')}
        </Text>
      ) : (
        <Table aria-label={t('aria.storesTable')}>
          <Table.Thead>
            <Table.Tr>
              <Table.Th>{t('stores.storeName')}</Table.Th>
              <Table.Th>{t('stores.entityId')}</Table.Th>
              <Table.Th>{t('stores.brandEntityId')}</Table.Th>
              <Table.Th>{t('stores.storePage')}</Table.Th>
            </Table.Tr>
          </Table.Thead>
          <Table.Tbody>
            {stores.data.map((store: Store, index) => (
              <Table.Tr key={`${store.storePageId ?? ''}-${index}`}>
                <Table.Td>{dash(store.storeName)}</Table.Td>
                <Table.Td>{dash(store.entityId)}</Table.Td>
                <Table.Td>{dash(store.brandEntityId)}</Table.Td>
                <Table.Td>
                  {store.storePageUrl ? (
                    <Anchor href={store.storePageUrl} target="_blank" rel="noopener noreferrer">
                      {store.storePageName || store.storePageUrl}
                    </Anchor>
                  ) : (
                    dash(store.storePageName)
                  )}
                </Table.Td>
              </Table.Tr>
            ))}
          </Table.Tbody>
        </Table>
      )}
    </Stack>
  );
}

function DetailsBody({ account }: { account: AdAccount }) {
  const { t } = useTranslation('accounts');
  const client = useQueryClient();
  const accountId = String(account.id);
  const [selected, setSelected] = useState<string | null>(null);
  const [notice, setNotice] = useState<{ ok: boolean; text: string } | null>(null);
  const profiles = useQuery({
    queryKey: [PROFILES_KEY, accountId],
    queryFn: () => listProfiles(accountId),
  });
  const sync = useMutation({
    mutationFn: () => syncProfiles(accountId),
    onMutate: () => setNotice(null),
    onSuccess: async (count) => {
      setNotice({ ok: true, text: t('toast.syncedProfiles', { count }) });
      await client.invalidateQueries({ queryKey: [PROFILES_KEY, accountId] });
    },
    onError: (error) => setNotice({ ok: false, text: failureText(error) || t('toast.syncFailed') }),
  });
  return (
    <Stack gap="md">
      <Text size="sm">
        {t('profiles.platformIdentity', {
          name: dash(account.platformAccountName, '—'),
          profile: dash(account.profileId, '—'),
        })}
      </Text>
      <Group justify="space-between">
        <Title order={5}>{t('profiles.sectionTitle')}</Title>
        <Button size="xs" variant="light" loading={sync.isPending} onClick={() => sync.mutate()}>
          {t('actions.syncProfile')}
        </Button>
      </Group>
      {notice && (
        <Alert color={notice.ok ? 'green' : 'red'} role={notice.ok ? 'status' : 'alert'}>
          {notice.text}
        </Alert>
      )}
      {profiles.isPending ? (
        <Loader size="sm" />
      ) : profiles.isError ? (
        <Alert color="red">{failureText(profiles.error)}</Alert>
      ) : profiles.data.length === 0 ? (
        <Text size="sm" c="dimmed">
          {t('empty.noProfiles')}
        </Text>
      ) : (
        <Table highlightOnHover aria-label={t('aria.profilesTable')}>
          <Table.Thead>
            <Table.Tr>
              <Table.Th>{t('profiles.region')}</Table.Th>
              <Table.Th>{t('profiles.marketplace')}</Table.Th>
              <Table.Th>{t('profiles.type')}</Table.Th>
              <Table.Th>{t('profiles.currency')}</Table.Th>
              <Table.Th>{t('profiles.timezone')}</Table.Th>
            </Table.Tr>
          </Table.Thead>
          <Table.Tbody>
            {profiles.data.map((profile: AdProfile) => {
              const id = String(profile.id);
              const chosen = selected === id;
              return (
                <Table.Tr
                  key={id}
                  aria-selected={chosen}
                  bg={chosen ? 'var(--mantine-color-blue-light)' : undefined}
                  style={{ cursor: 'pointer' }}
                  tabIndex={0}
                  onClick={() => setSelected(chosen ? null : id)}
                  onKeyDown={(event) => {
                    if (event.key === 'Enter' || event.key === ' ') {
                      event.preventDefault();
                      setSelected(chosen ? null : id);
                    }
                  }}
                >
                  <Table.Td>{dash(profile.countryCode)}</Table.Td>
                  <Table.Td>{dash(profile.marketplaceId)}</Table.Td>
                  <Table.Td>{dash(profile.type)}</Table.Td>
                  <Table.Td>{dash(profile.currencyCode)}</Table.Td>
                  <Table.Td>{dash(profile.timezone)}</Table.Td>
                </Table.Tr>
              );
            })}
          </Table.Tbody>
        </Table>
      )}
      {selected && <StoresOfProfile profileId={selected} />}
    </Stack>
  );
}

export interface DetailsDialogProps {
  account: AdAccount | null;
  /** The shop's name, else the account's. */
  name: string;
  onClose: () => void;
}

/** An account's advertising profiles (with a sync from Amazon) and the stores under a profile. */
export function DetailsDialog({ account, name, onClose }: DetailsDialogProps) {
  const { t } = useTranslation('accounts');
  return (
    <Modal
      opened={account !== null}
      onClose={onClose}
      title={`${name} · ${t('list.details')}`}
      size="xl"
    >
      {account && <DetailsBody key={String(account.id)} account={account} />}
    </Modal>
  );
}
