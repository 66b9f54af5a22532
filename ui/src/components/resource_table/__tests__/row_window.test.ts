import { OVERSCAN_ROWS, rowWindow, WHOLE_PAGE_ROWS, wholePage } from '../row_window';

const view = (top: number, rowHeight = 40, viewportHeight = 400) => ({
  top,
  rowHeight,
  viewportHeight,
});

describe('row window', () => {
  it.each([
    ['nothing measured', 50, null],
    ['a row height of 0 (no layout)', 50, view(0, 0)],
    ['a short page', WHOLE_PAGE_ROWS, view(-2000)],
  ] as const)('draws every row with %s', (_case, count, seen) => {
    expect(rowWindow(count, seen)).toEqual(wholePage(count));
  });

  it.each([
    // Body at the top of the viewport: rows 0-9 seen.
    [view(0), 0, 10 + OVERSCAN_ROWS],
    // Scrolled 20 rows down: rows 20-29 seen.
    [view(-800), 20 - OVERSCAN_ROWS, 30 + OVERSCAN_ROWS],
    // Body below the viewport: only the overscan past its bottom edge.
    [view(1000), 0, 0],
    // Scrolled past the end.
    [view(-4000), 50, 50],
  ] as const)('%j draws rows %i to %i, spacers standing for the rest', (seen, start, end) => {
    const shown = rowWindow(50, seen);
    expect(shown).toEqual({ start, end, before: start * 40, after: (50 - end) * 40 });
  });
});

describe('row window reaching a row', () => {
  // Body at the top of a 400 px viewport with 40 px rows: rows 0 to 13 drawn.
  const top = view(0);
  const drawn = 10 + OVERSCAN_ROWS;

  it.each([
    ['inside the window', 5, 0, drawn],
    ['just after it', drawn, 1, drawn + 1],
    ['far after it', 40, 40 - drawn + 1, 41],
    ['the last row', 49, 50 - drawn, 50],
    ['past the rows (ignored)', 50, 0, drawn],
  ] as const)('%s (row %i) draws rows %i to %i', (_case, reach, start, end) => {
    expect(rowWindow(50, top, reach)).toEqual({
      start,
      end,
      before: start * 40,
      after: (50 - end) * 40,
    });
  });

  it('moves back to a row before the window, keeping its size', () => {
    // Scrolled 20 rows down: rows 17 to 32 drawn.
    const shown = rowWindow(50, view(-800), 10);
    expect(shown).toMatchObject({ start: 10, end: 10 + 16 });
  });
});
