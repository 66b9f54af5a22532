import { Loader } from '@mantine/core';
import { notifications } from '@mantine/notifications';
import { IconPlayerPause, IconPlayerPlay } from '@tabler/icons-react';
import type { TFunction } from 'i18next';
import { useState } from 'react';
import { isArchived } from '../ad_types';
import { setCampaignDelivery, type Campaign } from '../campaigns_client';
import classes from './delivery_button.module.css';

/** The button's texts, translated once per table rather than once per row. */
export interface DeliveryTexts {
  archived: string;
  pauseTooltip: string;
  resumeTooltip: string;
  pause: string;
  resume: string;
  paused: (name: string) => string;
  resumed: (name: string) => string;
  pauseFailed: string;
  resumeFailed: string;
}

export function deliveryTexts(t: TFunction): DeliveryTexts {
  return {
    archived: t('campaign:states.archived'),
    pauseTooltip: t('campaign:actions.pauseCampaign'),
    resumeTooltip: t('campaign:actions.resumeCampaign'),
    pause: t('campaign:aria.pause'),
    resume: t('campaign:aria.resume'),
    paused: (name) => t('campaign:toast.pausedSingle', { name }),
    resumed: (name) => t('campaign:toast.resumedSingle', { name }),
    pauseFailed: t('campaign:toast.pauseFailed'),
    resumeFailed: t('campaign:toast.resumeFailed'),
  };
}

export interface DeliveryButtonProps {
  campaign: Campaign;
  texts: DeliveryTexts;
  canManage: boolean;
  /** Reloads the campaign list after a change. */
  invalidate: () => Promise<void>;
}

/** Pause or resume by the campaign's delivery status; an archived campaign only says so. */
export function DeliveryButton({ campaign, texts, canManage, invalidate }: DeliveryButtonProps) {
  const [running, setRunning] = useState(false);
  if (isArchived(campaign.status)) {
    return <span className={classes.archived}>{texts.archived}</span>;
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
        message: change === 'pause' ? texts.paused(name) : texts.resumed(name),
      });
      void invalidate();
    } catch (error) {
      const message = error instanceof Error ? error.message : '';
      notifications.show({
        color: 'red',
        message: message || (change === 'pause' ? texts.pauseFailed : texts.resumeFailed),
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
      title={change === 'pause' ? texts.pauseTooltip : texts.resumeTooltip}
      aria-label={change === 'pause' ? texts.pause : texts.resume}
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
