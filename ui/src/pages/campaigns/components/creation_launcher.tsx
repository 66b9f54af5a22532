import { Button, Group } from '@mantine/core';
import { IconListCheck, IconPlus } from '@tabler/icons-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { CREATION_SCOPES } from '../../../api';
import { usePermissions } from '../../../auth';
import { useAdsScope, usePageNavigation } from '../../../scope';
import { CAMPAIGN_TYPE, type AdTypeCode } from '../ad_types';
import { CreationTasksDialog } from './creation_tasks_dialog';

/**
 * The header's way into campaign creation: the creation page opens with this workbench's ad type,
 * and the task list reopens saved or running jobs.
 */
export function CreationLauncher({ code }: { code: AdTypeCode }) {
  const { t } = useTranslation('creation');
  const permissions = usePermissions();
  const { isScopeReady, scope } = useAdsScope();
  const navigation = usePageNavigation();
  const [tasksOpen, setTasksOpen] = useState(false);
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
      <Button
        size="xs"
        variant="default"
        leftSection={<IconListCheck size={16} />}
        disabled={!allowed}
        onClick={() => setTasksOpen(true)}
      >
        {t('tasks')}
      </Button>
      <CreationTasksDialog opened={tasksOpen} onClose={() => setTasksOpen(false)} />
    </Group>
  );
}
