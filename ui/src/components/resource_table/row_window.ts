/** The rows of a page worth drawing: those near the viewport, with spacers standing for the rest. */
export interface RowWindow {
  start: number;
  end: number;
  /** Heights in pixels of the spacers before and after the drawn rows. */
  before: number;
  after: number;
}

/** Where the table body sits in the viewport, and how tall a drawn row is. */
export interface BodyView {
  /** Top of the body relative to the top of the viewport (negative once scrolled past). */
  top: number;
  viewportHeight: number;
  rowHeight: number;
}

/** Rows drawn beyond each edge of the viewport, so a short scroll shows no gap. */
export const OVERSCAN_ROWS = 3;
/** Pages of up to this many rows are drawn whole: windowing them saves nothing worth its jitter. */
export const WHOLE_PAGE_ROWS = 24;

export const wholePage = (count: number): RowWindow => ({
  start: 0,
  end: count,
  before: 0,
  after: 0,
});

/**
 * The window of `count` rows for a body seen as `view`; every row when nothing is measured (no
 * layout, as in tests) or the page is short. A `reach` row outside the window moves the window,
 * same size, just far enough to draw it: keyboard focus walking past the drawn rows needs its next
 * row before the scroll that brings it into view has been measured.
 */
export function rowWindow(count: number, view: BodyView | null, reach?: number): RowWindow {
  if (!view || !(view.rowHeight > 0) || count <= WHOLE_PAGE_ROWS) return wholePage(count);
  const { top, viewportHeight, rowHeight } = view;
  const firstSeen = Math.floor(-top / rowHeight);
  const lastSeen = Math.ceil((viewportHeight - top) / rowHeight);
  let start = Math.min(Math.max(0, firstSeen - OVERSCAN_ROWS), count);
  let end = Math.max(start, Math.min(count, lastSeen + OVERSCAN_ROWS));
  if (reach !== undefined && reach >= 0 && reach < count) {
    const size = Math.max(1, end - start);
    if (reach >= end) {
      end = reach + 1;
      start = Math.max(0, end - size);
    } else if (reach < start) {
      start = reach;
      end = Math.min(count, start + size);
    }
  }
  return {
    start,
    end,
    before: start * rowHeight,
    after: (count - end) * rowHeight,
  };
}
