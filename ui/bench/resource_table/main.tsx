import '@mantine/core/styles.css';
import '@mantine/notifications/styles.css';
import { ActionIcon, Badge, MantineProvider } from '@mantine/core';
import { Notifications } from '@mantine/notifications';
import { IconExternalLink } from '@tabler/icons-react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import i18next from 'i18next';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { I18nextProvider, initReactI18next } from 'react-i18next';
import { ResourceTable, type ResourceColumn } from '../../src/components/resource_table';
import { benchRows, type BenchRow } from './bench_rows';

/** What the runner reads: when the page last changed, and what it shows. */
export interface BenchHooks {
  settled: (quietMs: number) => Promise<BenchSnapshot>;
}

export interface BenchSnapshot {
  rows: number;
  firstRow: string;
  currentPage: string;
  /** Direction shown by the sorted column's header, or null. */
  sorted: string | null;
}

declare global {
  interface Window {
    bench?: BenchHooks;
  }
}

const rows = benchRows(10_000);

const acos = (row: BenchRow) => (row.sales > 0 ? row.spend / row.sales : null);
const money = (value: number | null) => (value === null ? '—' : `$${value.toFixed(2)}`);

// A column set like the campaign lists: badges, formatted figures, a ratio sorted by its own
// value, an editable budget and a row action.
const columns: ResourceColumn<BenchRow>[] = [
  { key: 'name', label: 'Name', width: 320 },
  {
    key: 'state',
    label: 'State',
    render: (row) => (
      <Badge variant="light" color={row.state === 'enabled' ? 'green' : 'gray'}>
        {row.state}
      </Badge>
    ),
  },
  { key: 'portfolio', label: 'Portfolio' },
  {
    key: 'budget',
    label: 'Budget',
    render: (row) => money(row.budget),
    editable: { kind: 'number', onSave: async () => {} },
  },
  { key: 'impressions', label: 'Impressions' },
  { key: 'clicks', label: 'Clicks' },
  { key: 'spend', label: 'Spend', render: (row) => money(row.spend) },
  { key: 'sales', label: 'Sales', render: (row) => money(row.sales) },
  {
    key: 'acos',
    label: 'ACOS',
    sortValue: acos,
    render: (row) => {
      const value = acos(row);
      return value === null ? '—' : `${(value * 100).toFixed(1)}%`;
    },
  },
];

const i18n = i18next.createInstance();
void i18n.use(initReactI18next).init({
  lng: 'en-US',
  ns: ['common'],
  defaultNS: 'common',
  resources: { 'en-US': { common: {} } },
  interpolation: { escapeValue: false },
});

const queryClient = new QueryClient();
const root = document.getElementById('root')!;

let lastChange = performance.now();
new MutationObserver(() => {
  lastChange = performance.now();
}).observe(root, { subtree: true, childList: true, characterData: true });

function snapshot(): BenchSnapshot {
  const bodyRows = root.querySelectorAll('table tbody tr:not([aria-hidden])');
  return {
    rows: bodyRows.length,
    firstRow: bodyRows[0]?.querySelector('td:nth-child(2)')?.textContent ?? '',
    currentPage: root.querySelector('[aria-current="page"]')?.textContent ?? '',
    sorted: root.querySelector('th[aria-sort]')?.getAttribute('aria-sort') ?? null,
  };
}

window.bench = {
  // Resolves once the page has not changed for quietMs, which covers deferred renders too.
  settled: (quietMs) =>
    new Promise((resolve) => {
      const check = () => {
        if (performance.now() - lastChange >= quietMs) resolve(snapshot());
        else setTimeout(check, 25);
      };
      setTimeout(check, 25);
    }),
};

createRoot(root).render(
  <StrictMode>
    <I18nextProvider i18n={i18n}>
      <MantineProvider>
        <Notifications />
        <QueryClientProvider client={queryClient}>
          <ResourceTable<BenchRow>
            title="Campaigns"
            queryKey={['bench-campaigns']}
            list={async () => rows}
            columns={columns}
            searchKeys={['name', 'portfolio']}
            sortable
            columnPrefs
            pagination={{ pageSize: 50 }}
            selectionMode="multiple"
            bulkActions={[{ key: 'pause', label: 'Pause', onAction: async () => {} }]}
            rowActions={() => (
              <ActionIcon variant="subtle" aria-label="Open">
                <IconExternalLink size={16} />
              </ActionIcon>
            )}
          />
        </QueryClientProvider>
      </MantineProvider>
    </I18nextProvider>
  </StrictMode>,
);
