import { useEffect, useRef } from 'react';
import { useNavigate } from 'react-router';
import { HOST_COMMANDS, HOST_EVENTS, invoke, listen } from '../host';

export interface LaunchLinkListenerProps {
  /** Signs in with a launcher handoff ticket; answers whether it worked. */
  handoff: (ticket: string) => Promise<boolean>;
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

/**
 * Takes launch links from the host: handoff tickets queued before the UI loaded or announced
 * later, and single sign-on results, which move the outer route history to the result page.
 * It mounts again after every change of user, so the queues are taken again then.
 */
export function LaunchLinkListener({ handoff, afterHandoff }: LaunchLinkListenerProps) {
  const navigate = useNavigate();
  const latest = useRef({ handoff, afterHandoff });
  useEffect(() => {
    latest.current = { handoff, afterHandoff };
  });

  useEffect(() => {
    let live = true;
    const consume = async (ticket: string) => {
      if (!ticket) return;
      const done = await latest.current.handoff(ticket).catch(() => false);
      if (done && live) {
        latest.current.afterHandoff();
        void navigate('/', { replace: true });
      }
    };
    const showResult = (query: string) => {
      if (live) void navigate(resultPath(query));
    };

    void (async () => {
      try {
        const tickets = asStrings(await invoke(HOST_COMMANDS.takePendingLauncherHandoffs));
        // One after the other: each handoff reads and writes the shared session.
        for (const ticket of tickets) {
          if (!live) return;
          await consume(ticket);
        }
      } catch {
        // No host, or the host could not answer: nothing queued to take.
      }
    })();
    void (async () => {
      try {
        const results = asStrings(await invoke(HOST_COMMANDS.takePendingSsoResults));
        for (const query of results) if (query) showResult(query);
      } catch {
        // As above.
      }
    })();

    const stopHandoffs = listen(HOST_EVENTS.launcherHandoff, (payload) => {
      if (typeof payload === 'string') void consume(payload);
    });
    const stopResults = listen(HOST_EVENTS.ssoResult, (payload) => {
      showResult(typeof payload === 'string' ? payload : '');
    });
    return () => {
      live = false;
      stopHandoffs();
      stopResults();
    };
  }, [navigate]);

  return null;
}
