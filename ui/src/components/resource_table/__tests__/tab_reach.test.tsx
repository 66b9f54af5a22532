import { screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { ResourceTable } from '../resource_table';
import type { ResourceColumn, ResourceTableProps } from '../types';
import { renderWithProviders } from './render_with_providers';

type Keyword = { id: number; text: string; bid: number };

const keywords = (count: number): Keyword[] =>
  Array.from({ length: count }, (_, index) => ({
    id: index + 1,
    text: `keyword ${index + 1}`,
    bid: index,
  }));

const ROW_HEIGHT = 40;

// jsdom has no layout: rows are given a height and the body sits at the top of the viewport, so
// the table draws only the rows near it, as a browser does.
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (
    this: HTMLElement,
  ) {
    const height = this.matches('tr[data-row]') ? ROW_HEIGHT : 0;
    return DOMRect.fromRect({ x: 0, y: 0, width: 800, height });
  });
});

afterEach(() => {
  vi.restoreAllMocks();
});

async function renderTable(overrides: Partial<ResourceTableProps<Keyword>>, count = 300) {
  const columns: ResourceColumn<Keyword>[] = [
    { key: 'text', label: 'Keyword' },
    { key: 'bid', label: 'Bid' },
  ];
  await renderWithProviders(
    <ResourceTable
      title="Keywords"
      queryKey={['ads-keywords']}
      list={async () => keywords(count)}
      columns={columns}
      {...overrides}
    />,
  );
  return screen.findByRole('table', { name: 'Keywords' });
}

const drawnRows = (table: HTMLElement) => table.querySelectorAll('tbody tr[data-row]').length;
/** The aria-rowindex of the row holding the focus. */
const focusedRow = () => document.activeElement?.closest('tr')?.getAttribute('aria-rowindex');

describe('keyboard reach of rows that are not drawn', { timeout: 30_000 }, () => {
  it('counts every row for assistive technology and numbers the drawn ones', async () => {
    const table = await renderTable({ selectionMode: 'multiple' });
    expect(table).toHaveAttribute('aria-rowcount', '301');
    expect(drawnRows(table)).toBeLessThan(300);
    const rows = within(table).getAllByRole('row');
    expect(rows[0]).toHaveAttribute('aria-rowindex', '1');
    expect(rows[1]).toHaveAttribute('aria-rowindex', '2');
  });

  it('walks Tab past the drawn rows into later ones and Shift+Tab back', async () => {
    const user = userEvent.setup();
    const table = await renderTable({
      selectionMode: 'multiple',
      rowActions: (row) => <button type="button">{`Open ${row.text}`}</button>,
    });
    const drawn = drawnRows(table);
    expect(drawn).toBeLessThan(40);

    screen.getByRole('checkbox', { name: 'Select 1' }).focus();
    // Two controls a row: the box, then the row's action.
    for (let step = 0; step < 2 * 40; step += 1) await user.tab();
    expect(document.activeElement).toBe(screen.getByRole('checkbox', { name: 'Select 41' }));
    expect(focusedRow()).toBe('42');
    // The window moved rather than grew.
    expect(drawnRows(table)).toBe(drawn);

    await user.tab({ shift: true });
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Open keyword 40' }));
    for (let step = 0; step < 2 * 39 + 1; step += 1) await user.tab({ shift: true });
    expect(document.activeElement).toBe(screen.getByRole('checkbox', { name: 'Select 1' }));
    // Before the first row's box, focus leaves the rows for the heading's box.
    await user.tab({ shift: true });
    expect(document.activeElement).toBe(screen.getByRole('checkbox', { name: 'All' }));
  });

  it('passes over rows without a control and leaves the table after the last row', async () => {
    const user = userEvent.setup();
    const table = await renderTable(
      {
        // Only every tenth row has a control.
        rowActions: (row) =>
          row.id % 10 === 0 ? <button type="button">{`Open ${row.text}`}</button> : null,
      },
      60,
    );
    expect(drawnRows(table)).toBeLessThan(60);
    screen.getByRole('button', { name: 'Open keyword 10' }).focus();
    for (const id of [20, 30, 40, 50, 60]) {
      await user.tab();
      expect(document.activeElement).toBe(
        screen.getByRole('button', { name: `Open keyword ${id}` }),
      );
    }
    await user.tab();
    expect(document.activeElement?.closest('tbody')).toBeNull();
    await user.tab({ shift: true });
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Open keyword 60' }));
    for (const id of [50, 40, 30, 20, 10]) {
      await user.tab({ shift: true });
      expect(document.activeElement).toBe(
        screen.getByRole('button', { name: `Open keyword ${id}` }),
      );
    }
  });
});
