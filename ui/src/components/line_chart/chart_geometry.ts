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
      if (typeof value !== 'number' || !Number.isFinite(value)) continue;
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
  const plotWidth = box.width - box.left - box.right;
  const plotHeight = box.height - box.top - box.bottom;
  const step = rows.length > 1 ? plotWidth / (rows.length - 1) : 0;
  const [low, high] = range;
  let path = '';
  let drawing = false;
  rows.forEach((row, index) => {
    const value = row[key];
    if (typeof value !== 'number' || !Number.isFinite(value)) {
      drawing = false;
      return;
    }
    const x = box.left + (rows.length > 1 ? index * step : plotWidth / 2);
    const y = box.top + plotHeight - ((value - low) / (high - low)) * plotHeight;
    path += `${drawing ? 'L' : 'M'}${x.toFixed(1)},${y.toFixed(1)}`;
    drawing = true;
  });
  return path;
}
