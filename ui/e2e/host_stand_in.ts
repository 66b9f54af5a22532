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

/**
 * Opens the app under a stand-in host that was started with `startUrls` and can open further
 * links while the page runs (`openLinks`). Window operations succeed; the session commands are
 * missing, so the UI keeps its session in its own storage.
 */
export async function openWithDeepLinks(page: Page, startUrls: string[]): Promise<void> {
  await page.addInitScript((urls) => {
    const handlers: Array<(payload: unknown) => void> = [];
    const granted = new Set([
      'plugin:window|show',
      'plugin:window|unminimize',
      'plugin:window|set_focus',
    ]);
    const host = window as unknown as Record<string, unknown>;
    host.__TAVRIN__ = {
      invoke: (command: string) => {
        if (command === 'plugin:deep-link|get_current') return Promise.resolve(urls);
        if (granted.has(command)) return Promise.resolve(null);
        return Promise.reject(new Error(`command ${command} not found`));
      },
      listen: (event: string, handler: (payload: unknown) => void) => {
        if (event === 'deep-link://new-url') handlers.push(handler);
        return () => {
          const at = handlers.indexOf(handler);
          if (at >= 0) handlers.splice(at, 1);
        };
      },
    };
    host.__openLinks = (links: string[]) => {
      for (const handler of [...handlers])
        handler({ event: 'deep-link://new-url', payload: links });
    };
  }, startUrls);
  await page.goto('/');
}

/** The stand-in host opens links with the running program (see `openWithDeepLinks`). */
export async function openLinks(page: Page, links: string[]): Promise<void> {
  await page.evaluate((urls) => {
    (window as unknown as { __openLinks: (urls: string[]) => void }).__openLinks(urls);
  }, links);
}
