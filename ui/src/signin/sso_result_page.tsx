import { Button, Loader, Stack, Text } from '@mantine/core';
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate } from 'react-router';
import { errorText } from '../api';
import { exchangeTicket } from './sso_exchange';
import { SSO_TEXTS, ssoErrorText, ssoSuccessText, type SsoReasonText } from './sso_reasons';
import type { SignInAnswer } from '../auth';
import './sso_result.css';

export const SSO_NAVIGATE_DELAY_MS = 50;

export interface SsoResultPageProps {
  apiBase: string;
  /** Takes the exchanged answer into the token store; rejects with the error to show. */
  complete: (answer: SignInAnswer) => Promise<void>;
}

type View =
  | { kind: 'processing' }
  | { kind: 'success'; text: SsoReasonText }
  | { kind: 'error'; text: SsoReasonText | string }
  | { kind: 'leaving' };

/** Where to go after the result; an absolute address of this very origin counts as its path. */
export function localReturnPath(returnTo: string | null): string {
  if (!returnTo) return '/';
  if (returnTo.startsWith('/') && !returnTo.startsWith('//')) return returnTo;
  try {
    const url = new URL(returnTo);
    return url.origin === window.location.origin ? `${url.pathname}${url.search}` || '/' : '/';
  } catch {
    return '/';
  }
}

export function SsoResultPage({ apiBase, complete }: SsoResultPageProps) {
  const { t } = useTranslation();
  const location = useLocation();
  const navigate = useNavigate();
  const query = useMemo(() => new URLSearchParams(location.search), [location.search]);
  const ok = query.get('ok') === '1';
  const reason = query.get('reason') ?? '';
  const ticket = query.get('ticket') ?? '';
  const email = query.get('email') ?? '';
  const returnPath = localReturnPath(query.get('returnTo'));

  // A success without a ticket (a binding) and every failure are decided by the link alone.
  const immediate: View | null = useMemo(() => {
    if (ok && !ticket && reason === 'linked')
      return { kind: 'success', text: ssoSuccessText(reason) };
    if (!ok || !ticket) return { kind: 'error', text: ssoErrorText(reason) };
    return null;
  }, [ok, ticket, reason]);

  const [settled, setSettled] = useState<{ ticket: string; view: View } | null>(null);

  useEffect(() => {
    if (immediate) return undefined;
    let live = true;
    let timer: number | undefined;
    void exchangeTicket(apiBase, ticket).then(async (outcome) => {
      if (!live) return;
      if (!outcome.ok) {
        setSettled({ ticket, view: { kind: 'error', text: outcome.message } });
        return;
      }
      try {
        await complete(outcome.answer);
      } catch (error) {
        if (live) setSettled({ ticket, view: { kind: 'error', text: errorText(error) } });
        return;
      }
      if (!live) return;
      setSettled({ ticket, view: { kind: 'leaving' } });
      const target = outcome.answer.enterprise_id ? '/' : returnPath;
      timer = window.setTimeout(() => {
        if (live) void navigate(target, { replace: true });
      }, SSO_NAVIGATE_DELAY_MS);
    });
    return () => {
      live = false;
      window.clearTimeout(timer);
    };
  }, [apiBase, ticket, immediate, complete, navigate, returnPath]);

  const view: View =
    immediate ?? (settled?.ticket === ticket ? settled.view : { kind: 'processing' });
  if (view.kind === 'leaving') return null;

  const say = (text: SsoReasonText | string) =>
    typeof text === 'string' ? text : t(text.key, { defaultValue: text.text });

  return (
    <div className="tavrin-sso-result" role="main">
      <Stack align="center" gap="md" className="tavrin-sso-result-card">
        {view.kind === 'processing' ? (
          <>
            <Loader color="red" />
            <Text>{t('sso.processing', { defaultValue: SSO_TEXTS.processing })}</Text>
          </>
        ) : view.kind === 'success' ? (
          <>
            <Text fw={600} role="status">
              {say(view.text)}
            </Text>
            <Button color="red" onClick={() => void navigate(returnPath, { replace: true })}>
              {t('sso.back', { defaultValue: SSO_TEXTS.back })}
            </Button>
          </>
        ) : (
          <>
            <Text fw={600} c="red" role="alert" ta="center">
              {say(view.text) || ssoErrorText('').text}
            </Text>
            {email ? (
              <Text size="sm" c="dimmed">
                {email}
              </Text>
            ) : null}
            <Button variant="default" onClick={() => void navigate('/login', { replace: true })}>
              {t('sso.backToSignIn', { defaultValue: SSO_TEXTS.backToSignIn })}
            </Button>
          </>
        )}
      </Stack>
    </div>
  );
}
