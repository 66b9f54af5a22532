import { hasHostBridge, invoke, listen, type Unlisten } from './bridge';
import { HOST_EVENTS, SHELL_OPERATIONS } from './names';

/** Brings the main window forward: show, un-minimize, focus. Outside the host: false. */
export async function bringWindowForward(): Promise<boolean> {
  if (!hasHostBridge()) return false;
  let allDone = true;
  for (const op of [
    SHELL_OPERATIONS.windowShow,
    SHELL_OPERATIONS.windowUnminimize,
    SHELL_OPERATIONS.windowSetFocus,
  ]) {
    // A refused step must not stop the next one.
    await invoke(op).catch(() => {
      allDone = false;
    });
  }
  return allDone;
}

/**
 * Opens an address with the system's handler inside the host; a new browser tab otherwise.
 * Resolves false when neither could open it.
 */
export async function openExternal(address: string): Promise<boolean> {
  if (hasHostBridge()) {
    return invoke(SHELL_OPERATIONS.shellOpen, { path: address }).then(
      () => true,
      () => false,
    );
  }
  if (typeof window === 'undefined') return false;
  return window.open(address, '_blank', 'noopener,noreferrer') !== null;
}

/** Launch links the process was started with; empty outside the host or on failure. */
export async function startUrls(): Promise<string[]> {
  if (!hasHostBridge()) return [];
  try {
    return asStringList(await invoke<unknown>(SHELL_OPERATIONS.deepLinkGetCurrent));
  } catch {
    return [];
  }
}

/** Launch links opened while the program runs. */
export function onUrlsOpened(handler: (urls: string[]) => void): Unlisten {
  return listen(HOST_EVENTS.deepLinkOpened, (payload) => {
    const urls = asStringList(payload);
    if (urls.length > 0) handler(urls);
  });
}

/** A download the page started, once the host saved it in the user's download folder or gave up. */
export type DownloadOutcome =
  | { saved: true; fileName: string; path: string }
  | { saved: false; fileName: string; message: string };

/**
 * Outcomes of the page's downloads (a CSV export, for example) inside the host. Outside the host
 * the browser saves downloads itself and this never calls `handler`.
 */
export function onDownloadFinished(handler: (outcome: DownloadOutcome) => void): Unlisten {
  return listen(HOST_EVENTS.downloadFinished, (payload) => {
    const outcome = asDownloadOutcome(payload);
    if (outcome) handler(outcome);
  });
}

/** The application's version inside the host, else null. */
export async function appVersion(): Promise<string | null> {
  if (!hasHostBridge()) return null;
  try {
    const version = await invoke<unknown>(SHELL_OPERATIONS.appVersion);
    return typeof version === 'string' && version !== '' ? version : null;
  } catch {
    return null;
  }
}

function asStringList(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((v): v is string => typeof v === 'string') : [];
}

function asDownloadOutcome(value: unknown): DownloadOutcome | null {
  if (!value || typeof value !== 'object') return null;
  const { saved, fileName, path, message } = value as Record<string, unknown>;
  if (typeof fileName !== 'string') return null;
  if (saved === true && typeof path === 'string') return { saved, fileName, path };
  if (saved === false && typeof message === 'string') return { saved, fileName, message };
  return null;
}
