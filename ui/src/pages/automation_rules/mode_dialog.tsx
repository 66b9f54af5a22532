import { Button, Group, Stack, Text } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { type AutomationRule } from '../../api';
import { ConfirmDialog } from '../../components/confirm_dialog';
import type { ModeProposal } from './rule_states';
import { shown } from './rule_texts';

export interface ModeDialogProps {
  rule: AutomationRule;
  proposal: ModeProposal;
  busy: boolean;
  previewing: boolean;
  canPreview: boolean;
  onPreview: () => void;
  onConfirm: () => void;
  onClose: () => void;
}

/** Switches a rule between simulation and live only after the user ticked the confirmation. */
export function ModeDialog({
  rule,
  proposal,
  busy,
  previewing,
  canPreview,
  onPreview,
  onConfirm,
  onClose,
}: ModeDialogProps) {
  const { t } = useTranslation(['automation', 'ui']);
  const protection = rule.action?.params?.protection ?? {};
  const modeText =
    proposal.mode === 'live' ? t('automation:guards.live') : t('automation:guards.simulation');
  return (
    <ConfirmDialog
      opened
      title={t('automation:guards.executionMode')}
      tickLabel={t('automation:guards.confirmExecution')}
      confirmLabel={t('automation:guards.confirmExecution')}
      cancelLabel={t('automation:modal.cancel')}
      danger={proposal.mode === 'live'}
      busy={busy}
      onConfirm={onConfirm}
      onClose={onClose}
    >
      <Stack gap="xs">
        <Text fw={600}>{rule.ruleName ?? String(rule.id)}</Text>
        <Text size="sm">{`${t('automation:guards.proposedMode')}: ${modeText}`}</Text>
        <Text size="sm">{t('automation:guards.liveNotice')}</Text>
        <Text size="sm">{`${t('automation:guards.maxChanges')}: ${shown(protection.maxChanges)}`}</Text>
        <Text size="sm">
          {`${t('automation:guards.cooldownHours')}: ${shown(protection.cooldownHours)}`}
        </Text>
        <Group>
          <Button
            variant="light"
            size="xs"
            loading={previewing}
            disabled={!canPreview || busy}
            onClick={onPreview}
          >
            {t('automation:guards.preview')}
          </Button>
        </Group>
      </Stack>
    </ConfirmDialog>
  );
}
