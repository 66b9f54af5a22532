import { useEffect } from 'react';
import { useBlocker, type Location } from 'react-router';

export interface LeaveGuard {
  /** A navigation inside the tab is held and waits for the user's answer. */
  held: boolean;
  /** Cancels the held navigation. */
  stay: () => void;
  /** Lets the held navigation proceed. */
  leave: () => void;
  /** The desktop window was asked to close and refused. */
  closeFailed?: boolean;
}

const where = (location: Location) => `${location.pathname}${location.search}`;

/**
 * Holds everything that would lose the page's unsaved work while `active`: a navigation to
 * another path or query inside the tab (answered through the returned guard) and the unloading
 * of the document (the web view's own leave confirmation).
 */
export function useLeaveGuard(active: boolean): LeaveGuard {
  const blocker = useBlocker(
    ({ currentLocation, nextLocation }) => active && where(currentLocation) !== where(nextLocation),
  );
  useEffect(() => {
    if (!active) return undefined;
    const ask = (event: BeforeUnloadEvent) => {
      event.preventDefault();
      // Older engines show their confirmation only when a return value is set.
      event.returnValue = '';
    };
    window.addEventListener('beforeunload', ask);
    return () => window.removeEventListener('beforeunload', ask);
  }, [active]);
  return {
    held: blocker.state === 'blocked',
    stay: () => blocker.reset?.(),
    leave: () => blocker.proceed?.(),
  };
}
