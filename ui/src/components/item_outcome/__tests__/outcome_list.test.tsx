import { screen, within } from '@testing-library/react';
import { renderWithProviders } from '../../../testing/render';
import { readItemOutcome } from '../item_outcome';
import { OutcomeList } from '../outcome_list';

const ITEMS = [
  { id: 'c1', status: 'succeeded', platformConfirmed: true },
  { id: 'c2', status: 'succeeded', platformConfirmed: false },
  { id: 'c3', status: 'failed', error: 'stale version' },
  { id: 'c4', status: 'skipped' },
  { id: 'c5', status: 'unknown' },
].map(readItemOutcome);

it.each([
  [
    'en-US',
    [
      'Platform confirmed',
      'Local draft only',
      'Failed',
      'Skipped',
      'Unknown result; verify before retrying',
    ],
  ],
  ['zh-CN', ['平台已确认', '仅本地草稿', '失败', '已跳过', '结果未知，请核对后再重试']],
])('shows each outcome in its own words (%s)', (language, statuses) => {
  renderWithProviders(<OutcomeList items={ITEMS} />, { language });
  const rows = within(screen.getByRole('list')).getAllByRole('listitem');
  const badge = (row: HTMLElement) => row.querySelector('[data-outcome]');
  expect(rows.map((row) => row.firstChild?.textContent)).toEqual(['c1', 'c2', 'c3', 'c4', 'c5']);
  expect(rows.map((row) => badge(row)?.textContent)).toEqual(statuses);
  // Only the confirmed change reads as done.
  expect(rows.map((row) => badge(row)?.getAttribute('data-outcome'))).toEqual([
    'confirmed',
    'localOnly',
    'failed',
    'skipped',
    'unknown',
  ]);
  expect(rows[2]).toHaveTextContent('stale version');
});
