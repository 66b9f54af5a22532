import { Text } from '@mantine/core';
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { ConfirmDialog } from '../../components/confirm_dialog';
import { useAdsScope, type AdAccount } from '../../scope';
import { ACCOUNT_LIST_KEYS, disconnectAccount } from './accounts_client';

export interface DisconnectDialogProps {
  account: AdAccount | null;
  onClose: () => void;
}

/** Asks before disconnecting an account; the tab leaves an account that no longer exists. */
export function DisconnectDialog({ account, onClose }: DisconnectDialogProps) {
  const { t } = useTranslation('accounts');
  const client = useQueryClient();
  const { scope, resetAccountScope } = useAdsScope();
  const disconnect = useMutation({
    mutationFn: (target: AdAccount) => disconnectAccount(target.id),
    onSuccess: async (_answer, target) => {
      if (scope.adAccountId === String(target.id)) resetAccountScope();
      close();
      await Promise.all(
        ACCOUNT_LIST_KEYS.map((queryKey) => client.invalidateQueries({ queryKey })),
      );
    },
  });
  const close = () => {
    disconnect.reset();
    onClose();
  };
  const name = account ? account.accountName || String(account.id) : '';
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
