import { Button, Group, Paper, Text } from '@mantine/core';
import { IconShieldExclamation } from '@tabler/icons-react';
import { useTranslation } from 'react-i18next';
import { useAccessRecheck } from '../auth';

/**
 * A small note at the foot of the window while the access re-check could not be made: the
 * workspace stays usable, the gate keeps trying, and the user may try at once.
 */
export function AccessNotice() {
  const { t } = useTranslation('auth');
  const { unconfirmed, retry } = useAccessRecheck();
  if (!unconfirmed) return null;
  return (
    <Paper className="tavrin-access-notice" role="status" shadow="md" radius="md" px="md" py={6}>
      <Group gap="sm" wrap="nowrap">
        <IconShieldExclamation size={18} stroke={1.6} aria-hidden />
        <Text size="sm">{t('accessCheck.unconfirmed')}</Text>
        <Button size="compact-sm" variant="subtle" onClick={retry}>
          {t('accessCheck.retryNow')}
        </Button>
      </Group>
    </Paper>
  );
}
