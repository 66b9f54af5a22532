import { screen } from '@testing-library/react';
import { formatMoney } from '../../../i18n';
import { renderWithProviders } from '../../../testing/render';
import { linePath, valueRange } from '../chart_geometry';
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
});
