import { hasHostBridge, invoke, listen, type Unlisten } from './bridge';
import { HOST_EVENTS, SHELL_OPERATIONS, UI_EVENTS } from './names';

interface Holder {
  ask: () => void;
}

// Every holder of the page shares one declaration to the host and one subscription.
const holders: Holder[] = [];
let stopListening: Unlisten | null = null;

function declare(held: boolean): void {
  void invoke(SHELL_OPERATIONS.eventEmit, { event: UI_EVENTS.closeGuard, payload: { held } }).catch(
    () => undefined,
  );
}

/**
 * Holds the desktop window's close while the caller has unsaved work: the host then passes the
 * user's close request to `ask` (of the most recent holder) instead of closing at once. Answers
 * the release. Outside the host nothing is held.
 */
export function holdWindowClose(ask: () => void): () => void {
  if (!hasHostBridge()) return () => undefined;
  const holder: Holder = { ask };
  holders.push(holder);
  if (holders.length === 1) {
    stopListening = listen(HOST_EVENTS.closeRequested, () => holders.at(-1)?.ask());
    declare(true);
  }
  let released = false;
  return () => {
    if (released) return;
    released = true;
    holders.splice(holders.indexOf(holder), 1);
    if (holders.length > 0) return;
    stopListening?.();
    stopListening = null;
    declare(false);
  };
}

/** Closes the desktop window (the user chose to discard the work). Outside the host: false. */
export async function closeWindow(): Promise<boolean> {
  if (!hasHostBridge()) return false;
  return invoke(SHELL_OPERATIONS.windowClose).then(
    () => true,
    () => false,
  );
}
