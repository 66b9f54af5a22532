import { Group, Paper, Stack, Text } from '@mantine/core';
import { useId, useState, type KeyboardEvent, type PointerEvent } from 'react';
import {
  categoryTicks,
  linePath,
  lonePoint,
  nearestIndex,
  pointX,
  pointY,
  valueRange,
  type Box,
  type ChartSeries,
} from './chart_geometry';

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
  /** Writes a value in the tooltip; the axis format by default. */
  formatTooltipValue?: (value: number) => string;
  /** The name of the value axis (a currency, "%"), written above it. */
  valueAxisName?: string;
  /** Shown instead of the chart when there are no rows. */
  emptyText?: string;
  height?: number;
}

const BOX: Omit<Box, 'height'> = { width: 640, left: 56, right: 12, top: 12, bottom: 24 };
// Room for the value axis's name above the plot.
const NAMED_TOP = 26;
// Dates written under the axis; more would run into each other.
const MOST_CATEGORIES = 7;
// Written for a point a series has no figure for.
const NO_FIGURE = '—';

const figureOf = (row: Record<string, unknown> | undefined, key: string) => {
  const value = row?.[key];
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
};

/**
 * A small line chart drawn as SVG: no chart library in the bundle for a few polylines. Pointing
 * at the plot (or moving along it with the arrow keys) shows every series' figure for that point.
 */
export default function LineChart({
  data,
  xKey,
  series,
  label,
  formatValue = String,
  formatTooltipValue = formatValue,
  valueAxisName,
  emptyText,
  height = 220,
}: LineChartProps) {
  const titleId = useId();
  const [active, setActive] = useState<number | null>(null);
  if (data.length === 0 && emptyText !== undefined)
    return (
      <Text size="sm" c="dimmed">
        {emptyText}
      </Text>
    );
  const box: Box = { ...BOX, top: valueAxisName ? NAMED_TOP : BOX.top, height };
  const range = valueRange(
    data,
    series.map((line) => line.key),
  );
  const category = (index: number) => String(data[index]?.[xKey] ?? '');
  const ticks = categoryTicks(data.length, MOST_CATEGORIES);
  const shown = active !== null && active < data.length ? active : null;
  const activeX = shown === null ? 0 : pointX(shown, data.length, box);

  const point = (event: PointerEvent<SVGSVGElement>) => {
    const bounds = event.currentTarget.getBoundingClientRect();
    if (bounds.width <= 0) return;
    const x = ((event.clientX - bounds.left) / bounds.width) * box.width;
    setActive(nearestIndex(x, data.length, box));
  };
  const step = (event: KeyboardEvent<SVGSVGElement>) => {
    const last = data.length - 1;
    if (last < 0) return;
    const from = shown ?? 0;
    const moves: Record<string, number> = {
      ArrowLeft: Math.max(0, from - 1),
      ArrowRight: Math.min(last, from + 1),
      Home: 0,
      End: last,
    };
    if (!(event.key in moves)) return;
    event.preventDefault();
    setActive(moves[event.key]);
  };

  return (
    <figure style={{ margin: 0, position: 'relative' }}>
      <svg
        role="img"
        aria-labelledby={titleId}
        viewBox={`0 0 ${box.width} ${box.height}`}
        width="100%"
        preserveAspectRatio="none"
        tabIndex={data.length > 0 ? 0 : undefined}
        onPointerMove={point}
        onPointerLeave={() => setActive(null)}
        onFocus={() => setActive((current) => current ?? 0)}
        onBlur={() => setActive(null)}
        onKeyDown={step}
      >
        <title id={titleId}>{label}</title>
        {valueAxisName ? (
          <text
            x={box.left - 6}
            y={12}
            textAnchor="end"
            fontSize={11}
            fill="currentColor"
            data-axis-name=""
          >
            {valueAxisName}
          </text>
        ) : null}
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
        {ticks.map((index) => {
          const lone = data.length === 1;
          const anchor =
            lone || (index > 0 && index < data.length - 1)
              ? 'middle'
              : index === 0
                ? 'start'
                : 'end';
          return (
            <text
              key={index}
              x={pointX(index, data.length, box)}
              y={box.height - 6}
              textAnchor={anchor}
              fontSize={11}
              fill="currentColor"
              data-category=""
            >
              {category(index)}
            </text>
          );
        })}
        {shown !== null ? (
          <line
            x1={activeX}
            x2={activeX}
            y1={box.top}
            y2={box.height - box.bottom}
            stroke="currentColor"
            strokeOpacity={0.35}
            vectorEffect="non-scaling-stroke"
          />
        ) : null}
        {series.map((line) => {
          const lone = lonePoint(data, line.key);
          return (
            <g key={line.key}>
              <path
                data-series={line.key}
                d={linePath(data, line.key, box, range)}
                fill="none"
                stroke={line.color}
                strokeWidth={2}
                vectorEffect="non-scaling-stroke"
              />
              {lone !== null ? (
                <circle
                  data-marker={line.key}
                  cx={pointX(lone, data.length, box)}
                  cy={pointY(figureOf(data[lone], line.key) ?? 0, box, range)}
                  r={3}
                  fill={line.color}
                />
              ) : null}
            </g>
          );
        })}
      </svg>
      {shown !== null ? (
        <Paper
          role="tooltip"
          shadow="sm"
          withBorder
          p={6}
          style={{
            position: 'absolute',
            top: 0,
            pointerEvents: 'none',
            whiteSpace: 'nowrap',
            ...(activeX > box.width / 2
              ? { right: `calc(${100 - (activeX / box.width) * 100}% + 8px)` }
              : { left: `calc(${(activeX / box.width) * 100}% + 8px)` }),
          }}
        >
          <Stack gap={2}>
            <Text size="xs" fw={600}>
              {category(shown)}
            </Text>
            {series.map((line) => {
              const value = figureOf(data[shown], line.key);
              return (
                <Group key={line.key} gap={6} wrap="nowrap">
                  <span
                    aria-hidden
                    style={{ width: 8, height: 8, borderRadius: 2, background: line.color }}
                  />
                  <Text size="xs">{line.label}</Text>
                  <Text size="xs" fw={600} ml="auto">
                    {value === null ? NO_FIGURE : formatTooltipValue(value)}
                  </Text>
                </Group>
              );
            })}
          </Stack>
        </Paper>
      ) : null}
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
