import { Center, Loader } from '@mantine/core';
import { lazy, Suspense } from 'react';
import type { LineChartProps } from './line_chart';

export type { ChartSeries } from './chart_geometry';
export type { LineChartProps } from './line_chart';

// The chart loads with the first page that draws one, never with the shell or the sign-in screen.
const LazyLineChart = lazy(() => import('./line_chart'));

/** The line chart, fetched on first use. */
export function LineChart(props: LineChartProps) {
  return (
    <Suspense
      fallback={
        <Center h={props.height ?? 220}>
          <Loader size="sm" />
        </Center>
      }
    >
      <LazyLineChart {...props} />
    </Suspense>
  );
}
