import { type KeyboardEvent, type RefObject, useCallback, useLayoutEffect, useRef } from 'react';
import type { RowWindow } from './row_window';

/** Rows above the body's rows in the table's row count: the heading row. */
export const HEAD_ROWS = 1;

const FOCUSABLE = [
  'a[href]',
  'button:not(:disabled)',
  'input:not(:disabled)',
  'select:not(:disabled)',
  'textarea:not(:disabled)',
  '[tabindex]:not([tabindex="-1"])',
].join(',');

/** The row's controls in document order (some selector engines return them grouped by selector). */
const focusables = (row: Element) =>
  Array.from(row.querySelectorAll<HTMLElement>(FOCUSABLE))
    .filter((element) => element.tabIndex >= 0)
    .sort((a, b) => (a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1));

interface Target {
  index: number;
  forward: boolean;
}

/**
 * Lets Tab and Shift+Tab walk through every row of the page although only some are drawn: leaving
 * the last control of the drawn rows forwards (or the first backwards) draws the next row and
 * focuses its first (or last) control. Rows without any control are passed over.
 */
export function useTabReach(
  bodyRef: RefObject<HTMLTableSectionElement | null>,
  shown: RowWindow,
  count: number,
  reach: (index: number) => void,
): (event: KeyboardEvent<HTMLTableSectionElement>) => void {
  const target = useRef<Target | null>(null);

  // Once the asked-for row is drawn: focus its control, or go on past rows that have none.
  useLayoutEffect(() => {
    const body = bodyRef.current;
    let wanted = target.current;
    // The page shrank under the row asked for.
    if (wanted && wanted.index >= count) wanted = null;
    while (wanted && body) {
      const row = body.querySelector(`tr[aria-rowindex="${wanted.index + HEAD_ROWS + 1}"]`);
      if (!row) {
        // Not drawn yet: draw it; a window that already holds it means the page changed under it.
        if (wanted.index >= shown.start && wanted.index < shown.end) wanted = null;
        else reach(wanted.index);
        break;
      }
      const controls = focusables(row);
      const control = wanted.forward ? controls[0] : controls[controls.length - 1];
      if (control) {
        control.focus();
        row.scrollIntoView?.({ block: 'nearest' });
        wanted = null;
        break;
      }
      const next = wanted.index + (wanted.forward ? 1 : -1);
      wanted = next < 0 || next >= count ? null : { index: next, forward: wanted.forward };
    }
    target.current = wanted;
  });

  return useCallback(
    (event: KeyboardEvent<HTMLTableSectionElement>) => {
      if (event.key !== 'Tab' || event.defaultPrevented || event.altKey || event.ctrlKey) return;
      if (event.metaKey) return;
      const body = bodyRef.current;
      const from = event.target as Element;
      if (!body) return;
      const forward = !event.shiftKey;
      const next = forward ? shown.end : shown.start - 1;
      if (next < 0 || next >= count) return;
      // Only when focus would otherwise leave the drawn rows.
      const controls = focusables(body);
      const edge = forward ? controls[controls.length - 1] : controls[0];
      if (!edge || (edge !== from && !edge.contains(from))) return;
      event.preventDefault();
      target.current = { index: next, forward };
      reach(next);
    },
    [bodyRef, shown.start, shown.end, count, reach],
  );
}
