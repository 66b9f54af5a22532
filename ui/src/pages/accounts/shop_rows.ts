import type { AdAccount } from '../../scope';
import type { ReportTask, Shop } from './accounts_client';

export const SHOPS_PER_PAGE = 20;
const US_MARKETPLACE = 'ATVPDKIKX0DER';

export type ShopFilter = 'all' | 'pending' | 'connected';
export type AccessState = 'connected' | 'reauth' | 'pending';

/** One shop with the ad account connected to it, if any. */
export interface ShopRow {
  shop: Shop;
  account: AdAccount | null;
  connected: boolean;
  site: string;
}

/** Connected: active, and an authorization that is absent or "active". */
export function isConnected(account: { isActive?: boolean; authStatus?: string | null }): boolean {
  return account.isActive === true && (!account.authStatus || account.authStatus === 'active');
}

export function siteOf(shop: Shop): string {
  if (shop.marketplace === US_MARKETPLACE) return 'US';
  const site = shop.region || shop.marketplace || '—';
  return site.toUpperCase();
}

/** A row per shop, joined with the account whose `shopId` is the shop's id. */
export function joinShops(shops: readonly Shop[], accounts: readonly AdAccount[]): ShopRow[] {
  return shops.map((shop) => {
    const account = accounts.find((candidate) => candidate.shopId === shop.id) ?? null;
    return {
      shop,
      account,
      connected: account !== null && isConnected(account),
      site: siteOf(shop),
    };
  });
}

export function accessOf(row: ShopRow): AccessState {
  if (row.connected) return 'connected';
  return row.account ? 'reauth' : 'pending';
}

export function summaryOf(rows: readonly ShopRow[]) {
  const connected = rows.filter((row) => row.connected).length;
  return { shops: rows.length, connected, pending: rows.length - connected };
}

/** The rows of a filter tab whose name, seller id and site contain the search text. */
export function filterRows(
  rows: readonly ShopRow[],
  filter: ShopFilter,
  search: string,
): ShopRow[] {
  const wanted = search.trim().toLowerCase();
  return rows.filter((row) => {
    if (filter === 'connected' && !row.connected) return false;
    if (filter === 'pending' && row.connected) return false;
    if (wanted === '') return true;
    const text = [row.shop.shopName, row.shop.sellerId ?? '', row.site].join(' ').toLowerCase();
    return text.includes(wanted);
  });
}

/** The shown page (a page beyond the last shows the last), the page count and its rows. */
export function pageOf<T>(rows: readonly T[], page: number) {
  const pages = Math.max(1, Math.ceil(rows.length / SHOPS_PER_PAGE));
  const shown = Math.min(Math.max(1, page), pages);
  const start = (shown - 1) * SHOPS_PER_PAGE;
  return { page: shown, pages, rows: rows.slice(start, start + SHOPS_PER_PAGE) };
}

export type ReportStateKey = 'completed' | 'failed' | 'pending' | 'unknown' | 'noHistory';

function timeOf(value: ReportTask['updatedAt']): number {
  let ms = 0;
  if (typeof value === 'number') ms = value;
  else if (typeof value === 'string') ms = Date.parse(value);
  return Number.isFinite(ms) && ms > 0 ? ms : 0;
}

/** The account's report state: the latest task's, whether the queue is down, the last import. */
export function reportStateOf(tasks: readonly ReportTask[]) {
  const sorted = [...tasks].sort((a, b) => timeOf(b.updatedAt) - timeOf(a.updatedAt));
  const latest = sorted[0];
  let state: ReportStateKey = 'noHistory';
  if (latest) {
    if (latest.status === 'completed') state = 'completed';
    else if (latest.status === 'failed') state = 'failed';
    else if (['waiting', 'active', 'delayed'].includes(latest.status ?? '')) state = 'pending';
    else state = 'unknown';
  }
  const imported = sorted.find((task) => task.status === 'completed' && timeOf(task.updatedAt) > 0);
  return {
    state,
    queueUnavailable: tasks.some((task) => task.queueUnavailable === true),
    lastImport: imported ? timeOf(imported.updatedAt) : null,
  };
}
