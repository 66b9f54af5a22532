import { useContext, useEffect, useState } from 'react';
import { useLeaveGuard, type LeaveGuard } from '../components/leave_guard';
import { closeWindow, holdWindowClose } from '../host';
import { TabSeamsContext } from './tab_seams';

/**
 * The leave guard of a page inside the workspace: besides navigations inside the tab and the
 * unload of the document, closing the page's tab and closing the desktop window are held while
 * there is unsaved work, and answered through the same guard.
 */
export function usePageLeaveGuard(active: boolean): LeaveGuard {
  const navigation = useLeaveGuard(active);
  const { guardClose } = useContext(TabSeamsContext);
  const [closing, setClosing] = useState<{ answer: (mayClose: boolean) => void } | null>(null);
  const [windowClosing, setWindowClosing] = useState(false);
  const [closeFailed, setCloseFailed] = useState(false);
  useEffect(() => {
    if (!active || !guardClose) return undefined;
    return guardClose(() => new Promise<boolean>((answer) => setClosing({ answer })));
  }, [active, guardClose]);
  useEffect(() => {
    if (!active) return undefined;
    const release = holdWindowClose(() => setWindowClosing(true));
    return () => {
      release();
      setWindowClosing(false);
      setCloseFailed(false);
    };
  }, [active]);
  if (closing) {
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
  if (windowClosing && !navigation.held) {
    return {
      held: true,
      closeFailed,
      stay: () => {
        setWindowClosing(false);
        setCloseFailed(false);
      },
      // The dialog stays until the window is gone; a refused close is said in it, and the
      // close stays held.
      leave: () => {
        setCloseFailed(false);
        void closeWindow().then((closed) => {
          if (closed) setWindowClosing(false);
          else setCloseFailed(true);
        });
      },
    };
  }
  return navigation;
}
