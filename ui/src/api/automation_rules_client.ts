// Automation rules: the rules page and the campaign detail's Rules tab read and write them here.
import { path, withQuery } from './path';
import { readList } from './list_envelope';
import { apiRequest } from './request_auth';

export const RULE_SCOPE_KINDS = ['campaign', 'ad_group', 'keyword'] as const;
export type RuleScopeKind = (typeof RULE_SCOPE_KINDS)[number];
export const RULE_METRICS = ['acos', 'spend', 'clicks', 'orders', 'ctr', 'impressions'] as const;
export type RuleMetric = (typeof RULE_METRICS)[number];
export const RULE_OPERATORS = ['gt', 'gte', 'lt', 'lte', 'eq'] as const;
export type RuleOperator = (typeof RULE_OPERATORS)[number];
export const RULE_ACTIONS = ['pause', 'adjust_bid', 'increase_bid', 'decrease_bid'] as const;
export type RuleActionKind = (typeof RULE_ACTIONS)[number];
export type Combinator = 'all' | 'any';

export interface RuleCondition {
  metric: string;
  operator: string;
  threshold: number | null;
}

/** The safeguards the service applies to every execution, in the order they are sent. */
export interface RuleProtection {
  minClicks: number | null;
  minSpend: number | null;
  cooldownHours: number | null;
  maxChanges: number | null;
  minBid: number | null;
  maxBid: number | null;
  maxAdjustmentPct: number | null;
}

export interface RuleActionParams {
  value?: number | null;
  protection?: Partial<RuleProtection> | null;
  /** false means live execution; absent or true means simulation. */
  dryRun?: boolean | null;
  /** Only version 2 rules can change their execution mode. */
  version?: number | null;
}

/**
 * The objects a rule may touch: its ad account, and either one campaign or a list of campaigns
 * (written by the campaign detail); no campaign means all of the account.
 */
export interface RuleScopeFilter {
  accountId?: string | number;
  campaignId?: string | number | null;
  campaignIds?: (string | number)[] | null;
}

export interface AutomationRule {
  id: string | number;
  ruleName?: string | null;
  scopeKind?: string | null;
  scopeFilter?: RuleScopeFilter | null;
  /** Compound form, or a single condition in older rules. */
  condition?:
    | ({
        combinator?: string;
        conditions?: RuleCondition[];
        period_days?: number | null;
      } & Partial<RuleCondition>)
    | null;
  action?: { kind?: string | null; params?: RuleActionParams | null } | null;
  isEnabled?: boolean | null;
  updatedAt?: string | null;
  lastRunAt?: string | null;
  lastRunStatus?: string | null;
}

export interface RuleDefinition {
  ruleName: string;
  scopeKind: string;
  scopeFilter: RuleScopeFilter;
  condition: { combinator: Combinator; conditions: RuleCondition[]; period_days: number | null };
  action: { kind: string; params: { value: number | null; protection: RuleProtection } };
  isEnabled: false;
}

export interface EvaluationHit {
  entityId?: string | number | null;
  name?: string | null;
  before?: number | null;
  after?: number | null;
  limited?: boolean | null;
  blockedReason?: string | null;
}

export interface EvaluationResult {
  affectedCount?: number | null;
  totalChecked?: number | null;
  action?: string | null;
  hits?: EvaluationHit[] | null;
}

export type ExecutionStatus =
  'pending' | 'unknown' | 'confirmed' | 'reconciled_match' | 'reconciled_different' | 'skipped';

/** A requested change or the platform values seen when reconciling. */
export interface ObjectValues {
  state?: string | null;
  bid?: number | null;
}

export interface RuleExecution {
  id: string | number;
  entityId?: string | number | null;
  ruleName?: string | null;
  performedAt?: string | null;
  afterData?: {
    objectName?: string | null;
    objectId?: string | number | null;
    patch?: ObjectValues | null;
    observed?: ObjectValues | null;
    status?: string | null;
  } | null;
}

export const RULES_KEY = 'automation-rules';
export const EXECUTIONS_KEY = 'automation-executions';
export const RULE_CAMPAIGNS_KEY = 'rule-campaigns';

/** The rule's conditions; a single legacy condition reads as a list of one. */
export function ruleConditions(rule: AutomationRule): RuleCondition[] {
  const condition = rule.condition;
  if (!condition) return [];
  if (Array.isArray(condition.conditions)) return condition.conditions;
  if (condition.metric !== undefined) {
    return [
      {
        metric: condition.metric,
        operator: condition.operator ?? '',
        threshold: condition.threshold ?? null,
      },
    ];
  }
  return [];
}

export const isLiveRule = (rule: AutomationRule) => rule.action?.params?.dryRun === false;

/**
 * Whether a rule's scope filter reaches the campaign: a filter naming no campaign covers every
 * campaign of the account, otherwise the campaign must be the one named or among those listed.
 */
export function ruleCoversCampaign(scopeFilter: unknown, campaignId: string): boolean {
  let filter = scopeFilter;
  if (typeof filter === 'string') {
    try {
      filter = JSON.parse(filter) as unknown;
    } catch {
      filter = null;
    }
  }
  if (!filter || typeof filter !== 'object') return true;
  const { campaignId: named, campaignIds: listed } = filter as Record<string, unknown>;
  const hasNamed = named !== undefined && named !== null && named !== '';
  const hasListed = Array.isArray(listed);
  if (!hasNamed && !hasListed) return true;
  if (hasNamed && String(named) === campaignId) return true;
  return hasListed && listed.some((entry) => String(entry) === campaignId);
}

export async function fetchRules(accountId: string | null): Promise<AutomationRule[]> {
  return readList<AutomationRule>(
    await apiRequest(withQuery('/ads/automation-rules', { accountId })),
  );
}

export const createRule = (definition: RuleDefinition) =>
  apiRequest<AutomationRule>('/ads/automation-rules', {
    method: 'POST',
    body: JSON.stringify(definition),
  });

/** Every update names the version the user saw. */
export type RuleUpdate =
  | { definition: RuleDefinition }
  | { isEnabled: boolean }
  | { mode: 'live' | 'dry_run'; isEnabled: boolean; confirmed: boolean };

export const updateRule = (
  id: string | number,
  expectedVersion: string | null,
  update: RuleUpdate,
) =>
  apiRequest<AutomationRule>(path`/ads/automation-rules/${id}`, {
    method: 'PATCH',
    body: JSON.stringify({ ...update, expectedVersion }),
  });

export const deleteRule = (id: string | number) =>
  apiRequest<unknown>(path`/ads/automation-rules/${id}`, { method: 'DELETE' });

export const evaluateRule = (id: string | number) =>
  apiRequest<EvaluationResult>(path`/ads/automation-rules/${id}/evaluate`, { method: 'POST' });

export async function fetchExecutions(accountId: string | null): Promise<RuleExecution[]> {
  return readList<RuleExecution>(
    await apiRequest(withQuery('/ads/automation-rules/executions', { accountId })),
  );
}

/** Reads the platform, records what it saw and disables the rule; never retried on its own. */
export const reconcileExecution = (ruleId: string | number, executionId: string | number) =>
  apiRequest<RuleExecution>(
    path`/ads/automation-rules/${ruleId}/executions/${executionId}/reconcile`,
    { method: 'POST', body: JSON.stringify({ confirmed: true }) },
  );

export interface RuleCampaign {
  id: string | number;
  campaignName?: string | null;
  /** enabled, paused or archived */
  state?: string | null;
}

/** Every campaign of the account, for the editors' campaign choices. */
export async function fetchRuleCampaigns(accountId: string | null): Promise<RuleCampaign[]> {
  return readList<RuleCampaign>(await apiRequest(withQuery('/ads/campaigns', { accountId })));
}
