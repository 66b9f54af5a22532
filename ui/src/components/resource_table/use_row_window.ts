import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { rowWindow, type BodyView, type RowWindow } from './row_window';

const sameView = (a: BodyView | null, b: BodyView | null) =>
  a === b ||
  (a !== null &&
    b !== null &&
    a.top === b.top &&
    a.viewportHeight === b.viewportHeight &&
    a.rowHeight === b.rowHeight);

interface Seen {
  view: BodyView | null;
  /** A row asked for by `reach`, drawn until the body is seen to move. */
  reach: number | undefined;
}

/**
 * Draws only the rows of a long page that are near the viewport. The body is measured after every
 * render and on any scroll or resize; a changed window re-renders before the browser paints.
 * `reach(index)` draws that row now, wherever the viewport is; once the scroll that follows is
 * measured, the viewport alone decides again.
 */
export function useRowWindow(count: number): {
  bodyRef: React.RefObject<HTMLTableSectionElement | null>;
  window: RowWindow;
  reach: (index: number) => void;
} {
  const bodyRef = useRef<HTMLTableSectionElement>(null);
  const [seen, setSeen] = useState<Seen>({ view: null, reach: undefined });
  // The row height once measured: kept while no row is drawn, so the window can come back.
  const rowHeight = useRef(0);

  const measure = useCallback(() => {
    const body = bodyRef.current;
    if (!body) return;
    const row = body.querySelector<HTMLElement>('tr[data-row]');
    const height = row?.getBoundingClientRect().height ?? 0;
    if (height > 0) rowHeight.current = height;
    const top = Math.round(body.getBoundingClientRect().top);
    const next: BodyView = {
      top,
      viewportHeight: window.innerHeight,
      rowHeight: rowHeight.current,
    };
    setSeen((current) =>
      sameView(current.view, next) ? current : { view: next, reach: undefined },
    );
  }, []);

  const reach = useCallback((index: number) => {
    setSeen((current) => (current.reach === index ? current : { ...current, reach: index }));
  }, []);

  useLayoutEffect(measure);

  useEffect(() => {
    let frame = 0;
    const schedule = () => {
      if (frame === 0)
        frame = requestAnimationFrame(() => {
          frame = 0;
          measure();
        });
    };
    // Capture: the page may scroll inside any container above the table.
    document.addEventListener('scroll', schedule, { capture: true, passive: true });
    window.addEventListener('resize', schedule);
    return () => {
      cancelAnimationFrame(frame);
      document.removeEventListener('scroll', schedule, { capture: true });
      window.removeEventListener('resize', schedule);
    };
  }, [measure]);

  return { bodyRef, window: rowWindow(count, seen.view, seen.reach), reach };
}
