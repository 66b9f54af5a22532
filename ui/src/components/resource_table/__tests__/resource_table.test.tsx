import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { ResourceTable } from '../resource_table';
import type { ActiveFilters, ResourceColumn, ResourceTableProps } from '../types';
import { renderWithProviders, type TestLanguage } from './render_with_providers';

type Campaign = { id: number; name: string; budget: number | null; state: string };

const campaigns = (count: number): Campaign[] =>
  Array.from({ length: count }, (_, index) => ({
    id: index + 1,
    name: `Campaign ${index + 1}`,
    budget: index % 3 === 0 ? null : (index * 7) % 50,
    state: index % 2 === 0 ? 'enabled' : 'paused',
  }));

const columns: ResourceColumn<Campaign>[] = [
  { key: 'name', label: 'Name' },
  { key: 'budget', label: 'Budget' },
  { key: 'state', label: 'State', sortable: false },
];

async function renderTable(
  overrides: Partial<ResourceTableProps<Campaign>> = {},
  {
    rows = campaigns(120),
    language = 'en-US',
  }: { rows?: Campaign[]; language?: TestLanguage } = {},
) {
  const list = vi.fn(async (_filters?: ActiveFilters) => rows);
  const props: ResourceTableProps<Campaign> = {
    title: 'Campaigns',
    queryKey: ['ads-campaigns'],
    list,
    columns,
    ...overrides,
  };
  const view = await renderWithProviders(<ResourceTable {...props} />, language);
  return { list, ...view };
}

const table = () => screen.findByRole('table', { name: 'Campaigns' });
const bodyRows = async () =>
  within(await table())
    .getAllByRole('row')
    .slice(1);
const firstCells = async () =>
  (await bodyRows()).map((row) => within(row).getAllByRole('cell')[0].textContent);

// Mantine in jsdom is slow on a shared machine; a generous deadline still catches a hang.
describe('ResourceTable', { timeout: 15_000 }, () => {
  it('loads under the key plus the active filters, and resets to page 1 on a change', async () => {
    const user = userEvent.setup();
    const { list, queryClient } = await renderTable(
      {
        pagination: { pageSize: 5 },
        filters: [
          {
            key: 'state',
            label: 'State',
            options: [
              { value: 'enabled', label: 'Enabled' },
              { value: 'paused', label: 'Paused' },
            ],
          },
        ],
      },
      { rows: campaigns(12) },
    );
    await table();
    expect(list).toHaveBeenLastCalledWith(undefined);
    await user.click(screen.getByRole('button', { name: '2' }));
    expect(await firstCells()).toContain('Campaign 6');

    await user.click(screen.getByRole('combobox', { name: 'State' }));
    await user.click(await screen.findByRole('option', { name: 'Paused' }));
    await waitFor(() => expect(list).toHaveBeenLastCalledWith({ state: 'paused' }));
    expect(queryClient.getQueryData(['ads-campaigns', { state: 'paused' }])).toHaveLength(12);
    expect((await firstCells())[0]).toBe('Campaign 1');

    await user.click(screen.getByRole('combobox', { name: 'State' }));
    await user.click(await screen.findByRole('option', { name: 'All' }));
    expect(queryClient.getQueryData(['ads-campaigns', {}])).toHaveLength(12);
  });

  it('searches, sorts by chosen columns only, and pages the result', async () => {
    const user = userEvent.setup();
    await renderTable(
      { searchKeys: ['name'], sortable: true, pagination: { pageSize: 10 } },
      { rows: campaigns(24) },
    );
    await table();
    expect(screen.getByRole('button', { name: '3' })).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: '2' }));
    expect((await firstCells())[0]).toBe('Campaign 11');

    const search = screen.getByRole('textbox', { name: 'Search' });
    await user.type(search, 'campaign');
    await waitFor(async () => expect((await firstCells())[0]).toBe('Campaign 1'));
    expect(screen.getByRole('button', { name: '1' })).toHaveAttribute('aria-current', 'page');

    await user.type(search, ' 2');
    const twenties = ['Campaign 2', ...Array.from({ length: 5 }, (_, i) => `Campaign ${20 + i}`)];
    await waitFor(async () => expect(await firstCells()).toEqual(twenties));
    expect(screen.queryByRole('button', { name: '2' })).not.toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Name' }));
    expect(screen.getByRole('columnheader', { name: 'Name' })).toHaveAttribute(
      'aria-sort',
      'ascending',
    );
    await user.click(screen.getByRole('button', { name: 'Name' }));
    expect(await firstCells()).toEqual([...twenties].reverse());
    expect(screen.queryByRole('button', { name: 'State' })).not.toBeInTheDocument();
  });

  it('runs a bulk action on all 120 rows across pages, then clears and reloads', async () => {
    const user = userEvent.setup();
    const onAction = vi.fn(async () => {});
    const { list } = await renderTable({
      pagination: { pageSize: 50 },
      selectionMode: 'multiple',
      bulkActions: [{ key: 'pause', label: 'Pause', onAction }],
    });
    await table();
    await user.click(screen.getByRole('checkbox', { name: 'All' }));
    expect(screen.getByText('120 selected')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Pause' }));
    await waitFor(() => expect(onAction).toHaveBeenCalledTimes(1));
    expect(onAction.mock.calls[0]).toEqual([campaigns(120)]);
    await waitFor(() => expect(screen.queryByText('120 selected')).not.toBeInTheDocument());
    await waitFor(() => expect(list).toHaveBeenCalledTimes(2));
  });

  it('keeps the selection and says why when a bulk action fails', async () => {
    const user = userEvent.setup();
    await renderTable(
      {
        selectionMode: 'multiple',
        bulkActions: [
          {
            key: 'pause',
            label: 'Pause',
            onAction: () => Promise.reject(new Error('API 409 /x: stale')),
          },
        ],
      },
      { rows: campaigns(5) },
    );
    await table();
    await user.click(screen.getByRole('checkbox', { name: 'Select 2' }));
    await user.click(screen.getByRole('checkbox', { name: 'Select 4' }));
    await user.click(screen.getByRole('button', { name: 'Pause' }));
    expect(await screen.findByText('Action failed: API 409 /x: stale')).toBeInTheDocument();
    expect(screen.getByText('2 selected')).toBeInTheDocument();
  });

  it('keeps hidden columns across scopes but not across tables', async () => {
    const user = userEvent.setup();
    const scoped = (scope: string, page: string) => ['ads', scope, page];
    const two = { rows: campaigns(2) };
    const first = await renderTable({ columnPrefs: true, queryKey: scoped('{"a":1}', 'sp') }, two);
    await table();
    await user.click(screen.getByRole('button', { name: 'Columns' }));
    await user.click(await screen.findByRole('checkbox', { name: 'Budget' }));
    expect(screen.getByRole('checkbox', { name: 'Name' })).toBeChecked();
    expect(screen.queryByRole('columnheader', { name: 'Budget' })).not.toBeInTheDocument();
    expect(localStorage.getItem('tavrin:colprefs:sp')).toBe('["budget"]');
    first.unmount();

    const other = await renderTable({ columnPrefs: true, queryKey: scoped('{"a":2}', 'sp') }, two);
    await table();
    expect(screen.queryByRole('columnheader', { name: 'Budget' })).not.toBeInTheDocument();
    other.unmount();

    await renderTable({ columnPrefs: true, queryKey: scoped('{"a":2}', 'sb') }, two);
    expect(within(await table()).getByRole('columnheader', { name: 'Budget' })).toBeVisible();
  });

  it('keeps a failed inline edit open with the typed value', async () => {
    const user = userEvent.setup();
    const onSave = vi.fn(() => Promise.reject(new Error('API 400 /budget: too low')));
    const { list } = await renderTable(
      {
        columns: [
          columns[0],
          { key: 'budget', label: 'Budget', editable: { kind: 'number', onSave } },
        ],
      },
      { rows: campaigns(3) },
    );
    const row = (await bodyRows())[1];
    await user.click(within(row).getByTitle('Click to edit'));
    const input = within(row).getByRole('spinbutton', { name: 'Budget' });
    expect(input).toHaveValue(7);
    await user.clear(input);
    await user.type(input, '3{Enter}');
    expect(await screen.findByText('Save failed: API 400 /budget: too low')).toBeInTheDocument();
    expect(onSave).toHaveBeenCalledWith(campaigns(3)[1], '3');
    await waitFor(() => expect(input).toBeEnabled());
    expect(input).toHaveValue(3);
    expect(list).toHaveBeenCalledTimes(1); // no reload after a failed save
  });

  it('saves an inline edit on Enter, ignores unchanged values and cancels on Escape', async () => {
    const user = userEvent.setup();
    const onSave = vi.fn(async () => {});
    const { list } = await renderTable(
      { columns: [{ key: 'name', label: 'Name', editable: { onSave } }] },
      { rows: campaigns(3) },
    );
    const cell = async () => within((await bodyRows())[0]).getByTitle('Click to edit');

    await user.click(await cell());
    await user.type(screen.getByRole('textbox', { name: 'Name' }), ' x{Escape}');
    expect(await cell()).toHaveTextContent('Campaign 1');
    await user.click(await cell());
    await user.keyboard('{Enter}');
    expect(onSave).not.toHaveBeenCalled();

    await user.click(await cell());
    await user.type(screen.getByRole('textbox', { name: 'Name' }), '!{Enter}');
    expect(onSave).toHaveBeenCalledWith(campaigns(3)[0], 'Campaign 1!');
    await waitFor(() => expect(list).toHaveBeenCalledTimes(2));
    expect(screen.queryByRole('textbox', { name: 'Name' })).not.toBeInTheDocument();
  });

  it('creates with the required rule, the payload rule and the toasts', async () => {
    const user = userEvent.setup();
    const create = vi
      .fn<(values: Record<string, unknown>) => Promise<void>>()
      .mockRejectedValueOnce(new Error('API 422 /campaigns: name taken'))
      .mockResolvedValueOnce(undefined);
    await renderTable({
      createForm: {
        buttonLabel: 'New campaign',
        create,
        fields: [
          { key: 'name', label: 'Name', required: true },
          { key: 'budget', label: 'Budget', kind: 'number', required: true, default: 0 },
          { key: 'auto', label: 'Auto', kind: 'checkbox', required: true },
          { key: 'note', label: 'Note', kind: 'textarea', full: true },
        ],
      },
    });
    await table();
    await user.click(screen.getByRole('button', { name: 'New campaign' }));
    const dialog = await screen.findByRole('dialog', { name: 'New Campaigns' });
    await user.click(within(dialog).getByRole('button', { name: 'Create' }));
    expect(await screen.findByText('Name is required')).toBeInTheDocument();
    expect(create).not.toHaveBeenCalled();

    await user.type(within(dialog).getByRole('textbox', { name: 'Name *' }), 'Spring');
    await user.click(within(dialog).getByRole('button', { name: 'Create' }));
    expect(await screen.findByText('Failed: API 422 /campaigns: name taken')).toBeInTheDocument();
    expect(create).toHaveBeenLastCalledWith({ name: 'Spring', budget: 0, auto: false });
    expect(within(dialog).getByRole('textbox', { name: 'Name *' })).toHaveValue('Spring');

    await user.click(within(dialog).getByRole('button', { name: 'Create' }));
    expect(await screen.findByText('Created')).toBeInTheDocument();
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    await user.click(screen.getByRole('button', { name: 'New campaign' }));
    expect(await screen.findByRole('textbox', { name: 'Name *' })).toHaveValue('');
  });

  it.each([
    [
      'a rejected load',
      () => Promise.reject(new Error('API 503 /campaigns: down')),
      'API 503 /campaigns: down',
    ],
    [
      'an answer that is not a list',
      () => Promise.resolve({ items: [] } as unknown as Campaign[]),
      'the loaded rows are not a list',
    ],
  ])('shows %s as a load failure instead of the table', async (_case, list, message) => {
    await renderTable({ list });
    expect(await screen.findByText(`Load failed: ${message}`)).toBeInTheDocument();
    expect(screen.queryByRole('table')).not.toBeInTheDocument();
  });

  it('reads the rows again on Retry after a failed load, in the caller’s words', async () => {
    const user = userEvent.setup();
    const list = vi
      .fn<() => Promise<Campaign[]>>()
      .mockRejectedValueOnce(new Error('API 503 /campaigns: down'))
      .mockResolvedValue(campaigns(2));
    await renderTable({ list, loadFailedText: 'Could not load data', retryText: 'Again' });
    expect(await screen.findByText('Could not load data')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Again' }));
    expect(await firstCells()).toEqual(['Campaign 1', 'Campaign 2']);
    expect(screen.queryByText('Could not load data')).not.toBeInTheDocument();
  });

  it('says nothing matches, not the page’s empty text, when search or a filter narrows to none', async () => {
    const user = userEvent.setup();
    const emptyContent = 'No campaigns yet: create one';
    const filters = [
      { key: 'state', label: 'State', options: [{ value: 'archived', label: 'Archived' }] },
    ];
    const { list } = await renderTable(
      { searchKeys: ['name'], filters, emptyContent },
      { rows: campaigns(3) },
    );
    await table();
    const search = screen.getByRole('textbox', { name: 'Search' });
    await user.type(search, 'zzz');
    expect(await screen.findByText('Nothing matches the search or filters')).toBeInTheDocument();
    await user.clear(search);
    expect((await firstCells())[0]).toBe('Campaign 1');

    list.mockResolvedValue([]);
    await user.click(screen.getByRole('combobox', { name: 'State' }));
    await user.click(await screen.findByRole('option', { name: 'Archived' }));
    expect(await screen.findByText('Nothing matches the search or filters')).toBeInTheDocument();
    await user.click(screen.getByRole('combobox', { name: 'State' }));
    await user.click(await screen.findByRole('option', { name: 'All' }));
    // Without a filter an empty list is the page's own case again.
    expect(await screen.findByText(emptyContent)).toBeInTheDocument();
  });

  it('shows no empty heading for a table placed under its page’s own heading', async () => {
    await renderTable({ title: '' }, { rows: campaigns(2) });
    expect(await screen.findByRole('table')).toBeInTheDocument();
    expect(screen.queryByRole('heading')).not.toBeInTheDocument();
  });

  it('speaks Chinese in a Chinese interface', async () => {
    await renderTable(
      { searchKeys: ['name'], rowActions: () => null },
      { rows: [], language: 'zh-CN' },
    );
    expect(await screen.findByText('暂无数据')).toBeInTheDocument();
    expect(screen.getByRole('textbox', { name: '搜索' })).toBeInTheDocument();
    expect(screen.getByRole('columnheader', { name: '操作' })).toBeInTheDocument();
  });
});
