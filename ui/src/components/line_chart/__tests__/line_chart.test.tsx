import { fireEvent, screen, within } from '@testing-library/react';
import { formatMoney } from '../../../i18n';
import { renderWithProviders } from '../../../testing/render';
import { categoryTicks, linePath, lonePoint, nearestIndex, valueRange } from '../chart_geometry';
import { LineChart } from '..';

const BOX = { width: 110, height: 60, left: 10, right: 0, top: 0, bottom: 10 };

describe('line chart geometry', () => {
  it.each([
    ['from zero to the largest value', [{ a: 3 }, { a: 7 }], ['a'], [0, 7]],
    ['negative values lower the floor', [{ a: -2 }, { a: 4 }], ['a'], [-2, 4]],
    [
      'missing and non-finite values are skipped',
      [{ a: null }, { a: Number.NaN }, { a: 5 }],
      ['a'],
      [0, 5],
    ],
    ['no values at all', [{ a: null }], ['a'], [0, 1]],
    ['a flat zero line keeps a height', [{ a: 0 }, { a: 0 }], ['a'], [0, 1]],
    ['every series counts', [{ a: 1, b: 9 }], ['a', 'b'], [0, 9]],
  ])('%s', (_case, rows, keys, expected) => {
    expect(valueRange(rows, keys)).toEqual(expected);
  });

  it('breaks the line at a missing value instead of drawing it as zero', () => {
    const rows = [{ a: 0 }, { a: 10 }, { a: null }, { a: 5 }];
    expect(linePath(rows, 'a', BOX, [0, 10])).toBe('M10.0,50.0L43.3,0.0M110.0,25.0');
  });

  it.each([
    ['all dates when they fit', 5, 7, [0, 1, 2, 3, 4]],
    ['an even spread with both ends', 14, 7, [0, 2, 4, 7, 9, 11, 13]],
    ['no dates without points', 0, 7, []],
  ])('writes %s under the axis', (_case, count, most, expected) => {
    expect(categoryTicks(count, most)).toEqual(expected);
  });

  it.each([
    ['left of the plot', 0, 4, 0],
    ['between two points, the nearer', 50, 4, 1],
    ['right of the plot', 200, 4, 3],
    ['a lone point', 90, 1, 0],
    ['no points', 50, 0, null],
  ])('finds the point nearest to a pointer %s', (_case, x, count, expected) => {
    expect(nearestIndex(x, count, BOX)).toBe(expected);
  });

  it.each([
    ['one figure among gaps', [{ a: null }, { a: 4 }, { a: null }], 1],
    ['two figures draw a line instead', [{ a: 1 }, { a: 4 }], null],
    ['no figure', [{ a: null }], null],
  ])('marks the point of a series with %s', (_case, rows, expected) => {
    expect(lonePoint(rows, 'a')).toBe(expected);
  });
});

describe('the line chart', { timeout: 30_000 }, () => {
  it('loads on first use and draws one line per series in the account currency', async () => {
    renderWithProviders(
      <LineChart
        label="Spend and sales"
        xKey="date"
        data={[
          { date: '2026-01-01', spend: 10, sales: 40 },
          { date: '2026-01-02', spend: 12, sales: 35 },
        ]}
        series={[
          { key: 'spend', label: 'Spend', color: 'red' },
          { key: 'sales', label: 'Sales', color: 'green' },
        ]}
        formatValue={(value) => formatMoney(value, 'EUR')}
      />,
    );
    const chart = await screen.findByRole('img', { name: 'Spend and sales' });
    expect(chart.querySelectorAll('path[data-series]')).toHaveLength(2);
    expect(chart).toHaveTextContent('€40.00');
    expect(chart).toHaveTextContent('2026-01-01');
    expect(screen.getByText('Sales')).toBeInTheDocument();
  });

  it('says so when there is nothing to draw', async () => {
    renderWithProviders(
      <LineChart
        label="Spend"
        xKey="date"
        data={[]}
        series={[]}
        emptyText="No figures for these dates"
      />,
    );
    expect(await screen.findByText('No figures for these dates')).toBeInTheDocument();
  });

  it('names the value axis and shows every series at the pointed date, gaps as a dash', async () => {
    renderWithProviders(
      <LineChart
        label="Efficiency"
        xKey="day"
        valueAxisName="%"
        data={[
          { day: '01-01', acos: 20, ctr: 1.5 },
          { day: '01-02', acos: null, ctr: 2 },
          { day: '01-03', acos: 25, ctr: 1 },
        ]}
        series={[
          { key: 'acos', label: 'ACOS', color: 'orange' },
          { key: 'ctr', label: 'CTR', color: 'violet' },
        ]}
        formatValue={(value) => `${value.toFixed(0)}%`}
        formatTooltipValue={(value) => `${value.toFixed(2)}%`}
      />,
    );
    const chart = await screen.findByRole('img', { name: 'Efficiency' });
    expect(chart.querySelector('[data-axis-name]')).toHaveTextContent('%');
    expect([...chart.querySelectorAll('[data-category]')].map((t) => t.textContent)).toEqual([
      '01-01',
      '01-02',
      '01-03',
    ]);
    expect(screen.queryByRole('tooltip')).not.toBeInTheDocument();

    // The keyboard walks the same points the pointer does.
    fireEvent.focus(chart);
    fireEvent.keyDown(chart, { key: 'ArrowRight' });
    const tooltip = screen.getByRole('tooltip');
    expect(tooltip).toHaveTextContent('01-02');
    expect(within(tooltip).getByText('ACOS').nextSibling).toHaveTextContent('—');
    expect(within(tooltip).getByText('CTR').nextSibling).toHaveTextContent('2.00%');
    fireEvent.keyDown(chart, { key: 'End' });
    expect(screen.getByRole('tooltip')).toHaveTextContent('01-03');
    fireEvent.blur(chart);
    expect(screen.queryByRole('tooltip')).not.toBeInTheDocument();
  });

  it('marks a point only where a series has a single figure', async () => {
    renderWithProviders(
      <LineChart
        label="Spend and sales"
        xKey="day"
        data={[
          { day: '01-01', spend: 3, sales: null },
          { day: '01-02', spend: 4, sales: 9 },
        ]}
        series={[
          { key: 'spend', label: 'Spend', color: 'blue' },
          { key: 'sales', label: 'Sales', color: 'teal' },
        ]}
      />,
    );
    const chart = await screen.findByRole('img', { name: 'Spend and sales' });
    expect(
      [...chart.querySelectorAll('[data-marker]')].map((m) => m.getAttribute('data-marker')),
    ).toEqual(['sales']);
  });
});
