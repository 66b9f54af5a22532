import { useEffect, useRef } from 'react';
import { readItem, removeItem, tokenStore, writeItem } from '../../auth';
import { bringWindowForward, onUrlsOpened, startUrls } from '../../host';
import { acceptBusinessLink, BUSINESS_PATH } from './business_link';

/** Session storage of the one business route that arrived while nobody was signed in. */
export const BUSINESS_DESTINATION_KEY = 'ads-business-destination';

export function keepBusinessDestination(route: string): void {
  writeItem('session', BUSINESS_DESTINATION_KEY, route);
}

/** The kept route, removed from storage; null when there is none. */
export function takeBusinessDestination(): string | null {
  const route = readItem('session', BUSINESS_DESTINATION_KEY);
  if (route === null) return null;
  removeItem('session', BUSINESS_DESTINATION_KEY);
  return route.startsWith(`${BUSINESS_PATH}?`) ? route : null;
}

export interface BusinessLinkOptions {
  /** Opens a route as a workspace tab; null where no workspace runs (links are only kept then). */
  open: ((route: string) => void) | null;
  isSignedIn?: () => boolean;
}

// The links the program was started with stay readable for its whole life: they are acted on
// once per document, not again on every later mount of a listener.
let startLinksHandled = false;

/** For tests: a new document. */
export function forgetStartLinks(): void {
  startLinksHandled = false;
}

/**
 * Listens for business links opened with the program while the listener is mounted, then reads
 * the links it was started with. Each accepted link brings the window forward and opens its route
 * as a tab when someone is signed in and a workspace runs, else keeps it for after sign-in. A
 * listener without a workspace leaves links alone while someone is signed in: the workspace's own
 * listener takes them then.
 */
export function useBusinessLinks({
  open,
  isSignedIn = () => tokenStore.isAuthenticated(),
}: BusinessLinkOptions): void {
  const latest = useRef({ open, isSignedIn });
  useEffect(() => {
    latest.current = { open, isSignedIn };
  });
  const inWorkspace = open !== null;

  useEffect(() => {
    let live = true;
    // Answers whether this listener acted on at least one link.
    const receive = (urls: string[]): boolean => {
      let acted = false;
      for (const url of urls) {
        const route = acceptBusinessLink(url);
        if (route === null || !live) continue;
        const signedIn = latest.current.isSignedIn();
        const openTab = latest.current.open;
        if (signedIn && !openTab) continue;
        acted = true;
        void bringWindowForward();
        if (signedIn && openTab) openTab(route);
        else keepBusinessDestination(route);
      }
      return acted;
    };

    const stop = onUrlsOpened((urls) => void receive(urls));
    if (inWorkspace && latest.current.isSignedIn()) {
      const kept = takeBusinessDestination();
      if (kept !== null) latest.current.open?.(kept);
    }
    if (!startLinksHandled) {
      void startUrls().then((urls) => {
        if (live && !startLinksHandled && receive(urls)) startLinksHandled = true;
      });
    }
    return () => {
      live = false;
      stop();
    };
  }, [inWorkspace]);
}
