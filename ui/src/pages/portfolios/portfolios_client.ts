import { apiRequest, path, readList, withQuery } from '../../api';
import { readItemOutcome } from '../../components/item_outcome';

export const BUDGET_POLICIES = ['NO_CAP', 'MONTHLY_RECURRING', 'DATE_RANGE'] as const;
export type BudgetPolicy = (typeof BUDGET_POLICIES)[number];

export interface Portfolio {
  id: string;
  portfolioId?: string | null;
  portfolioName?: string | null;
  budgetPolicy?: string | null;
  budgetAmount?: number | null;
  budgetCurrency?: string | null;
  startDate?: string | null;
  endDate?: string | null;
  inBudget?: boolean | null;
  expectedVersion?: string | null;
}

export type CampaignType = 'sp' | 'sb' | 'sd';

export interface PortfolioCampaign {
  id: string;
  campaignId: string;
  name?: string | null;
  type: CampaignType;
  portfolioId?: string | null;
  state?: string | null;
}

export interface PortfolioCampaigns {
  items: PortfolioCampaign[];
  /** Ad types whose campaigns were not listed. */
  errors: { type: string; message?: string | null }[];
}

/** The policy a portfolio's cap follows; absent or unknown reads as no cap. */
export function policyOf(portfolio: Pick<Portfolio, 'budgetPolicy'>): BudgetPolicy {
  const policy = portfolio.budgetPolicy ?? '';
  return (BUDGET_POLICIES as readonly string[]).includes(policy)
    ? (policy as BudgetPolicy)
    : 'NO_CAP';
}

/** GET "/ads/portfolios": the account id is one encoded query value like any other. */
export async function fetchPortfolios(accountId: string): Promise<Portfolio[]> {
  return readList<Portfolio>(await apiRequest(withQuery('/ads/portfolios', { accountId })));
}

export async function fetchPortfolioCampaigns(accountId: string): Promise<PortfolioCampaigns> {
  const answer = await apiRequest<Partial<PortfolioCampaigns> | null>(
    withQuery('/ads/portfolios/campaigns', { accountId }),
  );
  return {
    items: Array.isArray(answer?.items) ? answer.items : [],
    errors: Array.isArray(answer?.errors) ? answer.errors : [],
  };
}

/** The fields of the create and edit form, as typed. */
export interface PortfolioForm {
  portfolioName: string;
  budgetPolicy: BudgetPolicy;
  budgetAmount: string;
  startDate: string;
  endDate: string;
}

export interface PortfolioRequest {
  portfolioName: string;
  budgetPolicy: BudgetPolicy;
  budgetAmount: number | null;
  startDate: string | null;
  endDate: string | null;
  accountId: string;
  confirmed: true;
  requestId: string;
  expectedVersion?: string;
}

/** POST for a new portfolio, PATCH for an existing one. */
export function savePortfolio(id: string | null, request: PortfolioRequest): Promise<Portfolio> {
  return apiRequest<Portfolio>(id === null ? '/ads/portfolios' : path`/ads/portfolios/${id}`, {
    method: id === null ? 'POST' : 'PATCH',
    body: JSON.stringify(request),
  });
}

export interface MoveRequest {
  accountId: string;
  confirmed: true;
  requestId: string;
  portfolioId: string | null;
  items: { type: CampaignType; campaignId: string; expectedPortfolioId: string | null }[];
}

export type MoveStatus = 'success' | 'failed' | 'skipped' | 'unknown';

export interface MoveResultItem {
  campaignId: string;
  type: string;
  status: MoveStatus;
  message?: string;
}

/** A moved campaign in the shared outcome terms: only a success is a change Amazon confirmed. */
export const moveOutcome = (item: Pick<MoveResultItem, 'campaignId' | 'status' | 'message'>) =>
  readItemOutcome({
    id: item.campaignId,
    status: item.status === 'success' ? 'succeeded' : item.status,
    platformConfirmed: item.status === 'success',
    error: item.message,
  });

/**
 * A move's answer item by item. An item without a known status may or may not have moved, so it
 * reads as unknown: never as a success, and never as a failure that could simply be redone.
 */
export function readMoveItems(answer: unknown): MoveResultItem[] {
  const items = (answer as { items?: unknown } | null)?.items;
  if (!Array.isArray(items)) return [];
  return items.map((raw: unknown) => {
    const item = (raw && typeof raw === 'object' ? raw : {}) as Record<string, unknown>;
    const read = readItemOutcome({ status: item.status === 'success' ? 'succeeded' : item.status });
    const status: MoveStatus = read.status === 'succeeded' ? 'success' : read.status;
    const message = typeof item.message === 'string' ? item.message.trim() : '';
    return {
      campaignId: String(item.campaignId ?? ''),
      type: String(item.type ?? ''),
      status,
      ...(message !== '' ? { message } : {}),
    };
  });
}

export async function moveCampaigns(request: MoveRequest): Promise<MoveResultItem[]> {
  return readMoveItems(
    await apiRequest('/ads/portfolios/move-campaigns', {
      method: 'POST',
      body: JSON.stringify(request),
    }),
  );
}
