import type { Page } from '@playwright/test';

export interface PendingLaunchLinks {
  ssoResults?: string[];
  handoffs?: string[];
}

/**
 * In a browser there is no desktop host, so a test plays it: this stand-in for the host bridge
 * holds launch links in the host's pending queues (taken once, as the host empties them) and
 * lacks the session commands, so the UI keeps its session in its own storage.
 */
export async function openWithPendingLinks(page: Page, pending: PendingLaunchLinks): Promise<void> {
  await page.addInitScript(
    ({ ssoResults, handoffs }) => {
      const queues: Record<string, string[]> = {
        take_pending_sso_results: ssoResults,
        take_pending_launcher_handoffs: handoffs,
      };
      (window as unknown as { __TAVRIN__: unknown }).__TAVRIN__ = {
        invoke: (command: string) => {
          const queue = queues[command];
          if (queue) {
            queues[command] = [];
            return Promise.resolve(queue);
          }
          return Promise.reject(new Error(`command ${command} not found`));
        },
        listen: () => () => {},
      };
    },
    { ssoResults: pending.ssoResults ?? [], handoffs: pending.handoffs ?? [] },
  );
  await page.goto('/');
}

/** The query of a "tavrin-ads:" result link, as the host queues it. */
export function linkQuery(link: string): string {
  return new URL(link.replace(/^tavrin-ads:/, 'http:')).search.slice(1);
}
