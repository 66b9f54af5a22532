// The arithmetic of the line chart, apart from drawing: scales, paths and tick values.

export interface ChartSeries {
  key: string;
  label: string;
  color: string;
}

export interface Box {
  width: number;
  height: number;
  left: number;
  right: number;
  top: number;
  bottom: number;
}

const finite = (value: unknown): value is number =>
  typeof value === 'number' && Number.isFinite(value);

/** The smallest and largest value of the series over the rows; [0, 1] when there is none. */
export function valueRange(
  rows: ReadonlyArray<Record<string, unknown>>,
  keys: readonly string[],
): [number, number] {
  let low = Infinity;
  let high = -Infinity;
  for (const row of rows) {
    for (const key of keys) {
      const value = row[key];
      if (!finite(value)) continue;
      low = Math.min(low, value);
      high = Math.max(high, value);
    }
  }
  if (low === Infinity) return [0, 1];
  // Figures are drawn from zero so that a small change does not look like a large one.
  low = Math.min(low, 0);
  if (high === low) high = low + 1;
  return [low, high];
}

/** The x position of point `index` of `count`: a lone point sits in the middle. */
export function pointX(index: number, count: number, box: Box): number {
  const plotWidth = box.width - box.left - box.right;
  return box.left + (count > 1 ? (index * plotWidth) / (count - 1) : plotWidth / 2);
}

/** The y position of `value` within `range`. */
export function pointY(value: number, box: Box, range: [number, number]): number {
  const plotHeight = box.height - box.top - box.bottom;
  const [low, high] = range;
  return box.top + plotHeight - ((value - low) / (high - low)) * plotHeight;
}

/** The point nearest to x (in chart units) of `count` points; null when there is none. */
export function nearestIndex(x: number, count: number, box: Box): number | null {
  if (count === 0) return null;
  if (count === 1) return 0;
  const plotWidth = box.width - box.left - box.right;
  const index = Math.round(((x - box.left) / plotWidth) * (count - 1));
  return Math.min(count - 1, Math.max(0, index));
}

/**
 * The points whose category is written under the axis: every point when they fit, otherwise an
 * even spread of at most `most` that always includes the first and the last.
 */
export function categoryTicks(count: number, most: number): number[] {
  if (count <= most) return Array.from({ length: count }, (_, index) => index);
  if (most < 2) return [0];
  const ticks = new Set<number>();
  for (let i = 0; i < most; i += 1) ticks.add(Math.round((i * (count - 1)) / (most - 1)));
  return [...ticks];
}

/** The one drawn point of a series that has exactly one figure (a line needs two), else null. */
export function lonePoint(
  rows: ReadonlyArray<Record<string, unknown>>,
  key: string,
): number | null {
  let found: number | null = null;
  for (let index = 0; index < rows.length; index += 1) {
    if (!finite(rows[index][key])) continue;
    if (found !== null) return null;
    found = index;
  }
  return found;
}

/**
 * The SVG path of one series: a move at every point that follows a gap, so a missing figure
 * breaks the line instead of being drawn as zero.
 */
export function linePath(
  rows: ReadonlyArray<Record<string, unknown>>,
  key: string,
  box: Box,
  range: [number, number],
): string {
  let path = '';
  let drawing = false;
  rows.forEach((row, index) => {
    const value = row[key];
    if (!finite(value)) {
      drawing = false;
      return;
    }
    const x = pointX(index, rows.length, box);
    const y = pointY(value, box, range);
    path += `${drawing ? 'L' : 'M'}${x.toFixed(1)},${y.toFixed(1)}`;
    drawing = true;
  });
  return path;
}
