import { useSyncExternalStore } from 'react';

function subscribe(onChange: () => void): () => void {
  document.addEventListener('visibilitychange', onChange);
  return () => document.removeEventListener('visibilitychange', onChange);
}

const visible = () => document.visibilityState !== 'hidden';

/** Whether the window is visible (not minimised or covered by another desktop). */
export function useWindowVisible(): boolean {
  return useSyncExternalStore(subscribe, visible, () => true);
}
