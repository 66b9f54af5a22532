import { useContext, useEffect, useState } from 'react';
import { useLeaveGuard, type LeaveGuard } from '../components/leave_guard';
import { TabSeamsContext } from './tab_seams';

/**
 * The leave guard of a page inside the workspace: besides navigations inside the tab and the
 * unload of the document, closing the page's tab is held while there is unsaved work, and
 * answered through the same guard.
 */
export function usePageLeaveGuard(active: boolean): LeaveGuard {
  const navigation = useLeaveGuard(active);
  const { guardClose } = useContext(TabSeamsContext);
  const [closing, setClosing] = useState<{ answer: (mayClose: boolean) => void } | null>(null);
  useEffect(() => {
    if (!active || !guardClose) return undefined;
    return guardClose(() => new Promise<boolean>((answer) => setClosing({ answer })));
  }, [active, guardClose]);
  if (!closing) return navigation;
  return {
    held: true,
    stay: () => {
      closing.answer(false);
      setClosing(null);
    },
    leave: () => {
      closing.answer(true);
      setClosing(null);
    },
  };
}
