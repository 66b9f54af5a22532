import { Stack, Text } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import type { DaypartPlan } from '../../api';
import { ConfirmDialog } from '../../components/confirm_dialog';
import { planSlots } from './slots';

export interface StateDialogProps {
  plan: DaypartPlan;
  campaignName: string;
  busy: boolean;
  error: string | null;
  failureAttempt: number;
  onConfirm: () => void;
  onClose: () => void;
}

/** Enables or disables a plan once the user ticked that the object, zone and actions are right. */
export function StateDialog({
  plan,
  campaignName,
  busy,
  error,
  failureAttempt,
  onConfirm,
  onClose,
}: StateDialogProps) {
  const { t } = useTranslation('ui');
  const disabling = plan.isActive === true;
  return (
    <ConfirmDialog
      opened
      title={disabling ? t('disable_dayparting') : t('enable_dayparting')}
      tickLabel={t('i_have_checked_the_controlled_object_time_zone_and_actions')}
      confirmLabel={t('confirm')}
      cancelLabel={t('cancel')}
      danger={disabling}
      busy={busy}
      error={error}
      failureAttempt={failureAttempt}
      onConfirm={onConfirm}
      onClose={onClose}
    >
      <Stack gap="xs">
        <Text fw={600}>{`${plan.planName || String(plan.id)} · ${campaignName}`}</Text>
        <Text size="sm">
          {`${plan.schedule?.timezone || t('not_recorded')} · ${planSlots(plan).length}${t('time_slots_173')}`}
        </Text>
        <Text size="sm">
          {disabling
            ? t('disabling_does_not_restore_previous_budgets_or_campaign_status')
            : t(
                'once_enabled_the_current_matching_slot_may_execute_immediately_the_server_checks_for_',
              )}
        </Text>
      </Stack>
    </ConfirmDialog>
  );
}
