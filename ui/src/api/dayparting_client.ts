// Dayparting plans: weekly timetables that set, pause or resume one campaign each.
import { readList } from './list_envelope';
import { path, withQuery } from './path';
import { apiRequest } from './request_auth';

export const SLOT_ACTIONS = ['budget', 'pause', 'resume'] as const;
export type SlotAction = (typeof SLOT_ACTIONS)[number];

/** Hours `start` ≤ h < `end` of weekday `day` (0 = Sunday); never across midnight. */
export interface DaypartSlot {
  day: number;
  start: number;
  end: number;
  action: SlotAction;
  /** The daily budget in the scope's currency; only for `budget`. */
  amount?: number | null;
}

export interface DaypartExecution {
  /** `pending` or `unknown` while the platform has not confirmed the outcome. */
  status?: string | null;
  message?: string | null;
}

export interface DaypartPlan {
  id: string | number;
  planName?: string | null;
  campaignId?: string | number | null;
  isActive?: boolean | null;
  /** The version token sent back as `expectedVersion`. */
  updatedAt?: string | null;
  schedule?: {
    /** 1 for the current slot format; anything else is a legacy plan. */
    version?: number | null;
    timezone?: string | null;
    slots?: unknown;
    lastExecution?: DaypartExecution | null;
  } | null;
}

export interface DaypartHistoryEntry {
  id: string | number;
  performedAt?: string | null;
  entityId?: string | number | null;
  action?: string | null;
  /** Absent on legacy entries. */
  afterData?: { result?: string | null; message?: string | null } | null;
}

export interface PlanDefinition {
  planName: string;
  campaignId: string;
  accountId: string;
  slots: DaypartSlot[];
}

export const DAYPARTING_KEY = 'dayparting';
export const DAYPARTING_CAMPAIGNS_KEY = 'dayparting-campaigns';
export const DAYPARTING_HISTORY_KEY = 'dayparting-history';

export async function fetchPlans(accountId: string | null): Promise<DaypartPlan[]> {
  return readList<DaypartPlan>(await apiRequest(withQuery('/ads/dayparting-plans', { accountId })));
}

export async function fetchPlanHistory(accountId: string | null): Promise<DaypartHistoryEntry[]> {
  return readList<DaypartHistoryEntry>(
    await apiRequest(withQuery('/ads/dayparting-plans/history', { accountId })),
  );
}

export const createPlan = (definition: PlanDefinition) =>
  apiRequest<DaypartPlan>('/ads/dayparting-plans', {
    method: 'POST',
    body: JSON.stringify(definition),
  });

/** Saving an existing plan always leaves it disabled. */
export const updatePlan = (plan: DaypartPlan, definition: PlanDefinition) =>
  apiRequest<DaypartPlan>(path`/ads/dayparting-plans/${plan.id}`, {
    method: 'PATCH',
    body: JSON.stringify({ ...definition, expectedVersion: plan.updatedAt ?? null }),
  });

export const changePlanState = (plan: DaypartPlan, isActive: boolean) =>
  apiRequest<DaypartPlan>(path`/ads/dayparting-plans/${plan.id}/state`, {
    method: 'POST',
    body: JSON.stringify({ isActive, confirmed: true, expectedVersion: plan.updatedAt ?? null }),
  });

/** Reads the platform for an unconfirmed execution; the plan stays disabled. */
export const reconcilePlan = (plan: DaypartPlan) =>
  apiRequest<DaypartPlan>(path`/ads/dayparting-plans/${plan.id}/reconcile`, {
    method: 'POST',
    body: JSON.stringify({ confirmed: true, expectedVersion: plan.updatedAt ?? null }),
  });
