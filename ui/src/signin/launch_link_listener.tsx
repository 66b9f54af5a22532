import { useEffect, useRef } from 'react';
import { useNavigate } from 'react-router';
import { HOST_COMMANDS, HOST_EVENTS, invoke, listen } from '../host';
import type { ConfirmSwitch } from './account_switch';
import { SwitchAccountDialog, useSwitchConfirmation } from './switch_account_dialog';

export interface LaunchLinkListenerProps {
  /**
   * Signs in with a launcher handoff ticket; answers whether it worked. `confirmSwitch` asks the
   * user before another user replaces the signed-in one.
   */
  handoff: (ticket: string, confirmSwitch: ConfirmSwitch) => Promise<boolean>;
  /** Re-reads the authentication state after a successful handoff. */
  afterHandoff: () => void;
}

function asStrings(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((v): v is string => typeof v === 'string') : [];
}

export function resultPath(query: string): string {
  const clean = query.startsWith('?') ? query.slice(1) : query;
  return clean ? `/sso/result?${clean}` : '/sso/result';
}

// Values taken from the host's queues wait here until a mounted listener handles them: taking
// empties the host's queue, so a listener that unmounts while a take is under way (a remount,
// or the development double mount) must not lose what it took.
const taken = { tickets: [] as string[], results: [] as string[] };
let handleTaken: (() => void) | null = null;

function keep(kind: keyof typeof taken, values: string[]): void {
  taken[kind].push(...values.filter((value) => value !== ''));
  handleTaken?.();
}

/**
 * Takes launch links from the host: handoff tickets queued before the UI loaded or announced
 * later, and single sign-on results, which move the outer route history to the result page.
 * It mounts again after every change of user, so the queues are taken again then.
 */
export function LaunchLinkListener({ handoff, afterHandoff }: LaunchLinkListenerProps) {
  const navigate = useNavigate();
  const { question, confirmSwitch } = useSwitchConfirmation();
  const latest = useRef({ handoff, afterHandoff, confirmSwitch });
  useEffect(() => {
    latest.current = { handoff, afterHandoff, confirmSwitch };
  });

  useEffect(() => {
    let live = true;
    let consuming = false;
    const consume = async (ticket: string) => {
      if (!ticket) return;
      const { handoff: run, confirmSwitch: ask } = latest.current;
      const done = await run(ticket, ask).catch(() => false);
      if (done && live) {
        latest.current.afterHandoff();
        void navigate('/', { replace: true });
      }
    };
    const showResult = (query: string) => {
      if (live) void navigate(resultPath(query));
    };
    const drain = async () => {
      while (live && taken.results.length > 0) showResult(taken.results.shift() ?? '');
      if (consuming) return;
      consuming = true;
      try {
        // One after the other: each handoff reads and writes the shared session.
        while (live && taken.tickets.length > 0) await consume(taken.tickets.shift() ?? '');
      } finally {
        consuming = false;
      }
    };
    const mine = () => void drain();
    handleTaken = mine;

    // Failures of the host calls (no host, no such command) leave nothing to take.
    invoke(HOST_COMMANDS.takePendingLauncherHandoffs).then(
      (value) => keep('tickets', asStrings(value)),
      () => undefined,
    );
    invoke(HOST_COMMANDS.takePendingSsoResults).then(
      (value) => keep('results', asStrings(value)),
      () => undefined,
    );
    mine();

    const stopHandoffs = listen(HOST_EVENTS.launcherHandoff, (payload) => {
      if (typeof payload === 'string') void consume(payload);
    });
    const stopResults = listen(HOST_EVENTS.ssoResult, (payload) => {
      showResult(typeof payload === 'string' ? payload : '');
    });
    return () => {
      live = false;
      if (handleTaken === mine) handleTaken = null;
      stopHandoffs();
      stopResults();
    };
  }, [navigate]);

  return question ? <SwitchAccountDialog question={question} /> : null;
}
