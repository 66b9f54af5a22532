import { isValidDate, presetRange } from '../../i18n';
import { ATTRIBUTION_WINDOWS, type AttributionWindow } from '../../scope';

/** Period presets of the dashboard are computed in this zone whatever the shops' zones. */
export const DASHBOARD_ZONE = 'America/Los_Angeles';
export const DASHBOARD_WINDOW: AttributionWindow = '14d';
export const ALL_SHOPS = '__all__';

export type DashboardView = 'performance' | 'monitor';

export interface DashboardParams {
  view: DashboardView;
  from: string;
  to: string;
  /** As written; it may be outside the four windows, which makes the period invalid. */
  attributionWindow: string;
  overviewAccountId: string | null;
}

/** The page's parameters with their defaults: the last seven completed days in Los Angeles. */
export function readDashboardParams(
  query: URLSearchParams,
  now: Date = new Date(),
  viewKey = 'view',
): DashboardParams {
  const fallback = presetRange('7d', DASHBOARD_ZONE, now) ?? { from: '', to: '' };
  const shop = query.get('overviewAccountId');
  return {
    view: query.get(viewKey) === 'monitor' ? 'monitor' : 'performance',
    from: query.get('from') ?? fallback.from,
    to: query.get('to') ?? fallback.to,
    attributionWindow: query.get('attributionWindow') ?? DASHBOARD_WINDOW,
    overviewAccountId: shop && shop !== ALL_SHOPS ? shop : null,
  };
}

export function isAttributionWindow(value: string): value is AttributionWindow {
  return (ATTRIBUTION_WINDOWS as readonly string[]).includes(value);
}

/** Both dates real calendar dates, in order, and one of the four windows. */
export function isValidPeriod(params: Pick<DashboardParams, 'from' | 'to' | 'attributionWindow'>) {
  return (
    isValidDate(params.from) &&
    isValidDate(params.to) &&
    params.from <= params.to &&
    isAttributionWindow(params.attributionWindow)
  );
}

/** The query after choosing a shop: "All shops" (or nothing) removes the filter. */
export function withShop(query: URLSearchParams, shop: string | null): URLSearchParams {
  const next = new URLSearchParams(query);
  if (!shop || shop === ALL_SHOPS) next.delete('overviewAccountId');
  else next.set('overviewAccountId', shop);
  return next;
}
