import { Text } from '@mantine/core';
import { useMutation } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { ConfirmDialog } from '../../components/confirm_dialog';
import { useAdsScope, type AdAccount } from '../../scope';
import { disconnectAccount } from './accounts_client';
import { useRefreshAccounts } from './use_authorization';

export interface DisconnectDialogProps {
  account: AdAccount | null;
  /** The shop's name, else the account's. */
  name: string;
  onDone: () => void;
  onClose: () => void;
}

/** Asks before disconnecting an account; the tab leaves an account that is disconnected. */
export function DisconnectDialog({ account, name, onDone, onClose }: DisconnectDialogProps) {
  const { t } = useTranslation('accounts');
  const refresh = useRefreshAccounts();
  const { scope, resetAccountScope } = useAdsScope();
  const disconnect = useMutation({
    mutationFn: (target: AdAccount) => disconnectAccount(target.id),
    onSuccess: async (_answer, target) => {
      if (scope.adAccountId === String(target.id)) resetAccountScope();
      disconnect.reset();
      onDone();
      await refresh();
    },
  });
  const close = () => {
    if (disconnect.isPending) return;
    disconnect.reset();
    onClose();
  };
  return (
    <ConfirmDialog
      opened={account !== null}
      title={t('list.disconnectTitle', { name })}
      confirmLabel={t('list.disconnectConfirm')}
      cancelLabel={t('unified.close')}
      danger
      busy={disconnect.isPending}
      error={disconnect.isError ? t('list.disconnectFailed') : null}
      onConfirm={() => account && disconnect.mutate(account)}
      onClose={close}
    >
      <Text size="sm">{t('list.disconnectDescription')}</Text>
    </ConfirmDialog>
  );
}
