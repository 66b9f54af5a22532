import { screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderWithProviders } from '../../../testing/render';
import { DateRangeControl } from '..';

const PRESETS = ['yesterday', '7d', '14d', '30d', 'month', 'custom'] as const;

describe('date-range control', () => {
  it.each([
    [
      'zh-CN',
      '统计周期',
      '日期与时区',
      ['昨天', '近 7 天', '近 14 天', '近 30 天', '本月', '自定义'],
    ],
    [
      'en-US',
      'Reporting period',
      'Date and timezone',
      ['Yesterday', 'Last 7 days', 'Last 14 days', 'Last 30 days', 'This month', 'Custom'],
    ],
  ])('labels its presets in %s', (language, tabs, section, labels) => {
    renderWithProviders(<DateRangeControl value="7d" presets={PRESETS} onChange={() => {}} />, {
      language,
    });
    expect(screen.getByRole('region', { name: section })).toHaveAttribute(
      'data-tavrin-date-controls',
      'v1',
    );
    const list = screen.getByRole('tablist', { name: tabs });
    expect(Array.from(list.querySelectorAll('[role="tab"]'), (t) => t.textContent)).toEqual(labels);
  });

  it('reports a preset by name, and lets the caller rename "today"', async () => {
    const onChange = vi.fn();
    renderWithProviders(
      <DateRangeControl
        value="7d"
        presets={['today', '7d', '30d']}
        todayLabel="Store today"
        onChange={onChange}
      />,
      { language: 'en-US' },
    );
    expect(screen.getByRole('tab', { name: 'Store today' })).toBeInTheDocument();
    await userEvent.click(screen.getByRole('tab', { name: 'Last 30 days' }));
    expect(onChange).toHaveBeenCalledWith('30d');
  });

  it('applies a valid custom range and refuses one beyond the maximum', async () => {
    const onChange = vi.fn();
    renderWithProviders(
      <DateRangeControl
        value="7d"
        presets={PRESETS}
        onChange={onChange}
        trailing={<span>extra</span>}
      />,
    );
    await userEvent.click(screen.getByRole('tab', { name: '自定义' }));
    expect(screen.queryByText('extra')).not.toBeInTheDocument();
    const start = screen.getByLabelText('开始日期');
    const end = screen.getByLabelText('结束日期');
    const apply = screen.getByRole('button', { name: '应用日期' });
    expect(apply).toBeDisabled();
    await userEvent.type(start, '2024-01-01');
    await userEvent.type(end, '2025-01-01');
    expect(screen.getByRole('alert')).toHaveTextContent('请选择不超过 366 天的有效日期范围');
    expect(apply).toBeDisabled();
    await userEvent.clear(end);
    await userEvent.type(end, '2024-12-31');
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
    await userEvent.click(apply);
    expect(onChange).toHaveBeenCalledWith('custom', { from: '2024-01-01', to: '2024-12-31' });
  });

  it('shows the custom fields whenever its value is custom', () => {
    renderWithProviders(
      <DateRangeControl
        value="custom"
        presets={PRESETS}
        from="2024-03-01"
        to="2024-03-05"
        onChange={() => {}}
      />,
      { language: 'en-US' },
    );
    expect(screen.getByLabelText('Start date')).toHaveValue('2024-03-01');
    expect(screen.getByRole('button', { name: 'Apply dates' })).toBeEnabled();
  });
});
