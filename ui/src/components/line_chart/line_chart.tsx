import { Group, Text } from '@mantine/core';
import { useId } from 'react';
import { linePath, valueRange, type Box, type ChartSeries } from './chart_geometry';

export interface LineChartProps {
  /** One row per point along the x axis, e.g. one per day. */
  data: ReadonlyArray<Record<string, unknown>>;
  /** The row field that labels the x axis. */
  xKey: string;
  series: readonly ChartSeries[];
  /** The chart's accessible name. */
  label: string;
  /** Writes a value of the y axis (money, counts); plain numbers by default. */
  formatValue?: (value: number) => string;
  /** Shown instead of the chart when there are no rows. */
  emptyText?: string;
  height?: number;
}

const BOX: Omit<Box, 'height'> = { width: 640, left: 56, right: 12, top: 12, bottom: 24 };

/** A small line chart drawn as SVG: no chart library in the bundle for a few polylines. */
export default function LineChart({
  data,
  xKey,
  series,
  label,
  formatValue = String,
  emptyText,
  height = 220,
}: LineChartProps) {
  const titleId = useId();
  if (data.length === 0 && emptyText !== undefined)
    return (
      <Text size="sm" c="dimmed">
        {emptyText}
      </Text>
    );
  const box: Box = { ...BOX, height };
  const range = valueRange(
    data,
    series.map((line) => line.key),
  );
  const first = data.length > 0 ? String(data[0][xKey] ?? '') : '';
  const last = data.length > 1 ? String(data[data.length - 1][xKey] ?? '') : '';
  return (
    <figure style={{ margin: 0 }}>
      <svg
        role="img"
        aria-labelledby={titleId}
        viewBox={`0 0 ${box.width} ${box.height}`}
        width="100%"
        preserveAspectRatio="none"
      >
        <title id={titleId}>{label}</title>
        <line
          x1={box.left}
          x2={box.width - box.right}
          y1={box.height - box.bottom}
          y2={box.height - box.bottom}
          stroke="currentColor"
          strokeOpacity={0.2}
        />
        <text x={box.left - 6} y={box.top + 4} textAnchor="end" fontSize={11} fill="currentColor">
          {formatValue(range[1])}
        </text>
        <text
          x={box.left - 6}
          y={box.height - box.bottom}
          textAnchor="end"
          fontSize={11}
          fill="currentColor"
        >
          {formatValue(range[0])}
        </text>
        <text x={box.left} y={box.height - 6} fontSize={11} fill="currentColor">
          {first}
        </text>
        <text
          x={box.width - box.right}
          y={box.height - 6}
          textAnchor="end"
          fontSize={11}
          fill="currentColor"
        >
          {last}
        </text>
        {series.map((line) => (
          <path
            key={line.key}
            data-series={line.key}
            d={linePath(data, line.key, box, range)}
            fill="none"
            stroke={line.color}
            strokeWidth={2}
            vectorEffect="non-scaling-stroke"
          />
        ))}
      </svg>
      <Group gap="md" component="figcaption">
        {series.map((line) => (
          <Group key={line.key} gap={6}>
            <span
              aria-hidden
              style={{ width: 10, height: 10, borderRadius: 2, background: line.color }}
            />
            <Text size="xs">{line.label}</Text>
          </Group>
        ))}
      </Group>
    </figure>
  );
}
