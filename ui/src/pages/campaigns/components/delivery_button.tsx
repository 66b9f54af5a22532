import { Loader } from '@mantine/core';
import { notifications } from '@mantine/notifications';
import { IconPlayerPause, IconPlayerPlay } from '@tabler/icons-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { isArchived } from '../ad_types';
import { setCampaignDelivery, type Campaign } from '../campaigns_client';
import classes from './delivery_button.module.css';

export interface DeliveryButtonProps {
  campaign: Campaign;
  canManage: boolean;
  /** Reloads the campaign list after a change. */
  invalidate: () => Promise<void>;
}

/** Pause or resume by the campaign's delivery status; an archived campaign only says so. */
export function DeliveryButton({ campaign, canManage, invalidate }: DeliveryButtonProps) {
  const { t } = useTranslation('campaign');
  const [running, setRunning] = useState(false);
  if (isArchived(campaign.status)) {
    return <span className={classes.archived}>{t('states.archived')}</span>;
  }
  const change = campaign.status === 'paused' ? 'resume' : 'pause';
  const name = campaign.campaignName ?? campaign.id;

  const run = async () => {
    if (running) return;
    setRunning(true);
    try {
      await setCampaignDelivery(campaign.id, change);
      notifications.show({
        color: 'green',
        message: t(change === 'pause' ? 'toast.pausedSingle' : 'toast.resumedSingle', { name }),
      });
      void invalidate();
    } catch (error) {
      const message = error instanceof Error ? error.message : '';
      notifications.show({
        color: 'red',
        message: message || t(change === 'pause' ? 'toast.pauseFailed' : 'toast.resumeFailed'),
      });
    } finally {
      setRunning(false);
    }
  };

  // The browser's own tooltip: a library tooltip in every row makes big lists slow to page.
  return (
    <button
      type="button"
      className={classes.button}
      data-change={change}
      title={t(change === 'pause' ? 'actions.pauseCampaign' : 'actions.resumeCampaign')}
      aria-label={t(change === 'pause' ? 'aria.pause' : 'aria.resume')}
      aria-busy={running || undefined}
      disabled={!canManage || running}
      onClick={() => void run()}
    >
      {running ? (
        <Loader size={14} color="currentColor" />
      ) : change === 'pause' ? (
        <IconPlayerPause size={16} />
      ) : (
        <IconPlayerPlay size={16} />
      )}
    </button>
  );
}
