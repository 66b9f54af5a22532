import { apiRequest, withQuery } from '../../api';
import type { AttributionWindow } from '../../scope';

/** Daily or period figures of one account; sales and orders are null when the window lacks them. */
export interface SummaryFigures {
  impressions: number | null;
  clicks: number | null;
  spend: number | null;
  sales: number | null;
  orders: number | null;
}

export interface SeriesPoint extends SummaryFigures {
  date: string;
}

export interface TopCampaign {
  campaignId: string;
  campaignName: string;
  spend: number | null;
  sales: number | null;
  clicks: number | null;
}

export interface OverviewAccount {
  accountId: string;
  accountName: string;
  profileId?: string | null;
  currency: string | null;
  timezone: string | null;
  summary: SummaryFigures & { timeSeries: SeriesPoint[]; topCampaigns: TopCampaign[] };
}

export interface Overview {
  accounts: OverviewAccount[];
}

export type TodayStatus = 'reported' | 'partial' | 'pending' | 'unknown_timezone' | 'unavailable';

export interface TodayFigures {
  spend: number | null;
  sales: number | null;
  orders: number | null;
  clicks: number | null;
  impressions: number | null;
}

export interface TodayAccount {
  accountId: string;
  accountName: string;
  currency: string | null;
  status: TodayStatus;
  metrics: TodayFigures | null;
  siteDate: string | null;
  timezone: string | null;
  lastImportedAt: string | number | null;
  receivedKinds: string[];
}

export interface TodayPerformance {
  accounts: TodayAccount[];
}

export type ShopStatus =
  'available' | 'partial' | 'delayed' | 'unavailable' | 'initializing' | 'unsupported';

export type DeliveryIssue =
  | 'payment'
  | 'account_budget'
  | 'portfolio_budget'
  | 'campaign_budget'
  | 'review'
  | 'incomplete'
  | 'paused'
  | 'schedule'
  | 'unknown';

export type Freshness = 'fresh' | 'stale' | 'unavailable';

export interface BudgetRow {
  localId: string;
  campaignName: string;
  adType: 'sp' | 'sb' | 'sd';
  budget: number | null;
  usagePercent: number | null;
  evaluatedAt: string | null;
  freshness: Freshness;
  deliveryIssue?: DeliveryIssue;
  delivery?: { servingStatus: string; observedAt: string | null };
}

export interface BudgetAccount {
  accountId: string;
  shopName: string;
  currency: string | null;
  timezone: string | null;
  status: ShopStatus;
  coverage?: { sampled: number; total: number; fresh: number };
  receivedAt: string | null;
  collectionRetry?: {
    reason: 'rate_limited' | 'platform_unavailable';
    nextAttemptAt: string | null;
  };
  rows: BudgetRow[];
}

export interface BudgetMonitor {
  accounts: BudgetAccount[];
}

export interface Period {
  from: string;
  to: string;
  attributionWindow: AttributionWindow;
}

export function fetchOverview(period: Period): Promise<Overview> {
  return apiRequest<Overview>(withQuery('/ads/reports/overview', { ...period }));
}

export function fetchTodayPerformance(): Promise<TodayPerformance> {
  return apiRequest<TodayPerformance>('/ads/monitoring/today');
}

export function fetchBudgetMonitor(): Promise<BudgetMonitor> {
  return apiRequest<BudgetMonitor>('/ads/monitoring/budgets');
}

/** Asks for today's reports of one shop, or of every shop without one. */
export function requestTodayReports(accountId: string | null): Promise<unknown> {
  return apiRequest('/ads/monitoring/today/refresh', {
    method: 'POST',
    body: JSON.stringify(accountId ? { accountId } : {}),
  });
}

export const OVERVIEW_KEY = 'ads-overview';
export const TODAY_KEY = 'ads-today-performance';
export const BUDGETS_KEY = 'ads-budget-monitor';
