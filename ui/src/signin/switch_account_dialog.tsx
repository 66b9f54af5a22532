import { Button, Group, Modal, Stack, Text } from '@mantine/core';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { AccountSummary, ConfirmSwitch } from './account_switch';

export interface SwitchQuestion {
  current: AccountSummary;
  next: AccountSummary;
  answer: (agreed: boolean) => void;
}

/**
 * Questions of launch links that would switch the signed-in user, asked one at a time. A question
 * still open when its owner unmounts (the user changed meanwhile) counts as declined.
 */
export function useSwitchConfirmation(): {
  question: SwitchQuestion | null;
  confirmSwitch: ConfirmSwitch;
} {
  const [question, setQuestion] = useState<SwitchQuestion | null>(null);
  const waiting = useRef<SwitchQuestion[]>([]);
  const live = useRef(true);

  const showNext = useCallback(() => setQuestion(waiting.current[0] ?? null), []);

  const confirmSwitch = useCallback<ConfirmSwitch>(
    (current, next) =>
      new Promise<boolean>((resolve) => {
        if (!live.current) {
          resolve(false);
          return;
        }
        const asked: SwitchQuestion = {
          current,
          next,
          answer: (agreed) => {
            waiting.current = waiting.current.filter((q) => q !== asked);
            resolve(agreed);
            if (live.current) showNext();
          },
        };
        waiting.current.push(asked);
        showNext();
      }),
    [showNext],
  );

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
      for (const open of [...waiting.current]) open.answer(false);
    };
  }, []);

  return { question, confirmSwitch };
}

function AccountLines({ label, account }: { label: string; account: AccountSummary }) {
  const { t } = useTranslation('auth');
  const name = account.name ?? account.email ?? t('handoffSwitch.unknownName');
  return (
    <Stack gap={2} role="group" aria-label={label}>
      <Text size="sm" c="dimmed">
        {label}
      </Text>
      <Text fw={600}>{account.company ? `${account.company} · ${name}` : name}</Text>
      {account.email && account.email !== name ? <Text size="sm">{account.email}</Text> : null}
      <Text size="xs" c="dimmed">
        {t('handoffSwitch.accountId', { key: account.userKey })}
      </Text>
    </Stack>
  );
}

/** Asks whether a launch link may replace the signed-in user with the one it signs in. */
export function SwitchAccountDialog({ question }: { question: SwitchQuestion }) {
  const { t } = useTranslation('auth');
  return (
    <Modal
      opened
      onClose={() => question.answer(false)}
      title={t('handoffSwitch.title')}
      closeOnClickOutside={false}
    >
      <Stack>
        <Text size="sm">{t('handoffSwitch.explanation')}</Text>
        <AccountLines label={t('handoffSwitch.signedIn')} account={question.current} />
        <AccountLines label={t('handoffSwitch.linkSignsIn')} account={question.next} />
        <Group justify="flex-end">
          <Button variant="default" onClick={() => question.answer(false)} data-autofocus>
            {t('handoffSwitch.stay')}
          </Button>
          <Button color="red" onClick={() => question.answer(true)}>
            {t('handoffSwitch.switch')}
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
