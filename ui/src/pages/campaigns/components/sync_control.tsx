import { Button, Menu, Tooltip } from '@mantine/core';
import { notifications } from '@mantine/notifications';
import { IconRefresh } from '@tabler/icons-react';
import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { AdAccount } from '../../../scope';
import type { AdTypeCode } from '../ad_types';
import { fetchSyncAccounts, SYNC_ACCOUNTS_KEY, syncCampaigns } from '../campaigns_client';

const SYNCING_KEY: Record<AdTypeCode, string> = {
  sp: 'toast.syncingFromAmazon',
  sb: 'toast.syncingFromAmazonSb',
  sd: 'toast.syncingFromAmazonSd',
};

/** An account in the sync menu: its profile id, else its platform, else its id. */
export function syncAccountLabel(account: AdAccount): string {
  const record = account as AdAccount & { platform?: unknown };
  for (const value of [record.profileId, record.platform, record.id]) {
    if (value !== null && value !== undefined && String(value) !== '') return String(value);
  }
  return '';
}

export interface SyncControlProps {
  code: AdTypeCode;
  /** Reloads this ad type's campaign list after a sync. */
  onSynced: () => void;
}

/** Asks the service to pull an account's campaigns from Amazon, under a progress toast. */
export function SyncControl({ code, onSynced }: SyncControlProps) {
  const { t } = useTranslation('campaign');
  const accounts = useQuery({ queryKey: SYNC_ACCOUNTS_KEY, queryFn: fetchSyncAccounts });
  const [running, setRunning] = useState(false);
  const list = accounts.data ?? [];
  const label = t('actions.syncFromAmazon');

  const sync = async (account: AdAccount) => {
    if (running) return;
    setRunning(true);
    const id = notifications.show({
      loading: true,
      autoClose: false,
      message: t(SYNCING_KEY[code]),
    });
    try {
      const { synced } = await syncCampaigns(String(account.id));
      notifications.update({
        id,
        loading: false,
        autoClose: true,
        color: 'green',
        message: t('toast.syncSuccess', { count: synced }),
      });
      onSynced();
    } catch (error) {
      const message = error instanceof Error ? error.message : '';
      notifications.update({
        id,
        loading: false,
        autoClose: true,
        color: 'red',
        message: message || t('toast.syncFailed'),
      });
    } finally {
      setRunning(false);
    }
  };

  const icon = <IconRefresh size={16} />;
  if (list.length === 0) {
    return (
      <Tooltip label={t('sync.tooltipDisabled')}>
        {/* A disabled button takes no pointer events; the wrapper carries the tooltip. */}
        <span>
          <Button
            size="xs"
            variant="light"
            leftSection={icon}
            disabled
            loading={accounts.isLoading}
          >
            {label}
          </Button>
        </span>
      </Tooltip>
    );
  }
  if (list.length === 1) {
    return (
      <Button
        size="xs"
        variant="light"
        leftSection={icon}
        loading={running}
        onClick={() => void sync(list[0])}
      >
        {label}
      </Button>
    );
  }
  return (
    <Menu position="bottom-end">
      <Menu.Target>
        <Button size="xs" variant="light" leftSection={icon} loading={running}>
          {label}
        </Button>
      </Menu.Target>
      {/* The menu names itself; Mantine would otherwise label it by its button. */}
      <Menu.Dropdown aria-label={t('sync.selectAccountAria')} aria-labelledby="">
        {list.map((account) => (
          <Menu.Item key={String(account.id)} onClick={() => void sync(account)}>
            {syncAccountLabel(account)}
          </Menu.Item>
        ))}
      </Menu.Dropdown>
    </Menu>
  );
}
