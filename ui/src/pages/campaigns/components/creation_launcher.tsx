import { Button, Group } from '@mantine/core';
import { IconListCheck, IconPlus } from '@tabler/icons-react';
import { useTranslation } from 'react-i18next';
import { usePermissions } from '../../../auth';
import { useAdsScope, usePageNavigation } from '../../../scope';
import { CAMPAIGN_TYPE, type AdTypeCode } from '../ad_types';

const CREATION_SCOPES = [
  'ads:campaign:manage',
  'ads:ad-group:create',
  'ads:ad:create',
  'ads:product-target:create',
] as const;

/**
 * The header's way into campaign creation. The creation page opens with this workbench's ad type;
 * the task list is not offered until it exists.
 */
export function CreationLauncher({ code }: { code: AdTypeCode }) {
  const { t } = useTranslation('creation');
  const permissions = usePermissions();
  const { isScopeReady, scope } = useAdsScope();
  const navigation = usePageNavigation();
  const allowed = CREATION_SCOPES.every((scope) => permissions.has(scope)) && isScopeReady;
  // The workbench's own query travels along (it never holds a creation job).
  const open = () =>
    navigation.openInThisTab(`/campaigns/new?creationType=${CAMPAIGN_TYPE[code]}`, {
      withCurrentQuery: true,
    });
  return (
    <Group gap="xs">
      <Button
        size="xs"
        leftSection={<IconPlus size={16} />}
        disabled={!allowed || scope.currency !== 'USD'}
        onClick={open}
      >
        {t('new')}
      </Button>
      <Button size="xs" variant="default" leftSection={<IconListCheck size={16} />} disabled>
        {t('tasks')}
      </Button>
    </Group>
  );
}
