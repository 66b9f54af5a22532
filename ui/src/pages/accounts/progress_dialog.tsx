import { Alert, Button, Group, Modal, Stack, Stepper, Text } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { useCountdown } from '../../scope';
import {
  clockText,
  currentStep,
  headingKey,
  hintOf,
  isTerminal,
  type AuthorizationTask,
} from './authorization_task';
import type { Authorization } from './use_authorization';

export interface ProgressDialogProps {
  opened: boolean;
  shopName: string;
  authorization: Authorization;
  onRestart: (task: AuthorizationTask) => void;
  onClose: () => void;
}

function Remaining({ expiresAt }: { expiresAt: number }) {
  const { t } = useTranslation('accounts');
  const left = useCountdown(expiresAt);
  return <Text size="sm">{t('unified.remaining', { time: clockText(left ?? 0) })}</Text>;
}

/** Where the followed authorization stands, and what the user can do about it. */
export function ProgressDialog({
  opened,
  shopName,
  authorization,
  onRestart,
  onClose,
}: ProgressDialogProps) {
  const { t } = useTranslation('accounts');
  const { task, busy, error, pollError, copied, act, canAct } = authorization;
  if (!task) return null;
  const terminal = isTerminal(task.status);
  const waiting = !terminal && task.status !== 'processing';
  const hint = hintOf(task);
  return (
    <Modal
      opened={opened}
      onClose={onClose}
      title={`${shopName} · ${t('unified.progress')}`}
      size="lg"
    >
      <Stack gap="md">
        <Text size="sm" c="dimmed">
          {t('unified.subtitle')}
        </Text>
        <Stepper
          active={currentStep(task.status)}
          size="sm"
          aria-label={t('unified.steps')}
          allowNextStepsSelect={false}
        >
          <Stepper.Step
            label={task.mode === 'manual' ? t('unified.step.link') : t('unified.step.browser')}
          />
          <Stepper.Step label={t('unified.step.consent')} />
          <Stepper.Step label={t('unified.step.result')} />
        </Stepper>
        <Text fw={600} role="heading" aria-level={3}>
          {t(headingKey(task))}
        </Text>
        <Text size="sm">{'text' in hint ? hint.text : t(hint.key)}</Text>
        {waiting && (
          <>
            <Text size="sm" c="dimmed">
              {t('unified.alternativeHint')}
            </Text>
            {opened && <Remaining expiresAt={task.expiresAt} />}
            <Text size="sm" c="dimmed">
              {t('unified.backgroundHint')}
            </Text>
          </>
        )}
        {copied && (
          <Text size="sm" role="status" c="green">
            {t('toast.copied')}
          </Text>
        )}
        {error && (
          <Alert color="red" role="alert">
            {error}
          </Alert>
        )}
        {!terminal && pollError && (
          <Alert color="yellow" role="alert">
            {t('unified.pollError', { error: pollError })}
          </Alert>
        )}
        <Group justify="flex-end" gap="xs">
          {waiting && task.mode === 'seller' && (
            <Button variant="default" disabled={!canAct} onClick={() => void act('retry')}>
              {t('unified.retryOpen')}
            </Button>
          )}
          {waiting && (
            <Button variant="default" disabled={!canAct} onClick={() => void act('copy')}>
              {t('unified.copy')}
            </Button>
          )}
          {waiting && task.mode === 'manual' && (
            <Button variant="default" disabled={!canAct} onClick={() => void act('open')}>
              {t('unified.open')}
            </Button>
          )}
          {terminal && task.status !== 'completed' && (
            <Button loading={busy} onClick={() => onRestart(task)}>
              {t('unified.restart')}
            </Button>
          )}
          <Button variant={terminal ? 'filled' : 'light'} onClick={onClose}>
            {terminal ? t('unified.returnList') : t('unified.background')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
