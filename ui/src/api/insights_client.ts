// AI insights: a read-only explanation of one campaign, daily-budget candidates that are previewed
// against the platform and executed one at a time, and the executions that may need reconciling.
// Answers are read defensively: a missing list is an empty one, a missing text an empty text.
import { readList } from './list_envelope';
import { path, withQuery } from './path';
import { apiRequest } from './request_auth';

export const INSIGHT_CAPABILITIES_KEY = 'ads-insight-capabilities';
export const AI_ACTION_HISTORY_KEY = 'ai-action-history';
/** The campaign detail's key part; every cached query holding it and the campaign id is its. */
export const CAMPAIGN_DETAIL_KEY = 'ad-campaign-detail';

export const INSIGHT_READ_PERMISSIONS = ['ads:campaign:read', 'platform:quellon:read'] as const;
export const INSIGHT_MANAGE_PERMISSION = 'ads:campaign:manage';

export type InsightScenario = 'explain_performance' | 'budget_candidates';

export type DataQuality = 'sufficient' | 'limited' | 'insufficient';

export interface InsightFinding {
  id: string | null;
  summary: string;
  dataQuality: string | null;
  limitations: string[];
}

export interface InsightEvidence {
  id: string;
  label: string;
  value: string | number | null;
  unit: string;
  period: string;
}

export interface InsightProposal {
  id: string;
  reason: string;
  action: { campaignId: string; amount: number | null; currency: string };
  evidenceIds: string[];
}

export interface UsageCost {
  amount: unknown;
  currency: string;
}

export interface InsightUsage {
  totalTokens: number | null;
  /** Null when the service sent no list of costs. */
  costs: UsageCost[] | null;
}

export interface Insight {
  insightId: string | null;
  expiresAt: unknown;
  source: string | null;
  dataQuality: string | null;
  findings: InsightFinding[];
  evidence: InsightEvidence[];
  proposals: InsightProposal[];
  usage: InsightUsage | null;
}

export interface ActionPreview {
  previewId: string;
  hash: string;
  campaignName: string;
  before: { budgetAmount: number | null };
  action: { amount: number | null; currency: string };
  expiresAt: unknown;
}

export type ActionExecutionStatus =
  'pending' | 'unknown' | 'succeeded' | 'rejected' | 'reconciled_match' | 'reconciled_different';

export const EXECUTION_STATUSES: readonly ActionExecutionStatus[] = [
  'pending',
  'unknown',
  'succeeded',
  'rejected',
  'reconciled_match',
  'reconciled_different',
];

export interface ActionExecution {
  executionId: string;
  status: ActionExecutionStatus;
  createdAt: unknown;
  preview: Pick<ActionPreview, 'before' | 'action'> | null;
  observed: { budgetAmount: number | null } | null;
}

export interface InsightRequest {
  scenario: InsightScenario;
  campaignId: string;
  adAccountId: string;
  attributionWindow: string;
  from: string;
  to: string;
}

type Raw = Record<string, unknown>;

const objectOf = (value: unknown): Raw =>
  value && typeof value === 'object' && !Array.isArray(value) ? (value as Raw) : {};

const text = (value: unknown): string =>
  typeof value === 'string' ? value : typeof value === 'number' ? String(value) : '';

const textOrNull = (value: unknown): string | null => {
  const read = text(value);
  return read === '' ? null : read;
};

const numberOrNull = (value: unknown): number | null => {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value === 'string' && value.trim() !== '') {
    const read = Number(value);
    return Number.isFinite(read) ? read : null;
  }
  return null;
};

const texts = (value: unknown): string[] =>
  Array.isArray(value) ? value.map(text).filter((item) => item !== '') : [];

/** The usage of an answer or an error body; null when it carries none. */
export function readUsage(value: unknown): InsightUsage | null {
  if (!value || typeof value !== 'object' || Array.isArray(value)) return null;
  const usage = value as Raw;
  return {
    totalTokens: numberOrNull(usage.totalTokens),
    costs: Array.isArray(usage.costs)
      ? usage.costs.map((cost) => {
          const item = objectOf(cost);
          return { amount: item.amount, currency: text(item.currency) };
        })
      : null,
  };
}

const amountAndCurrency = (value: unknown) => {
  const action = objectOf(value);
  return { amount: numberOrNull(action.amount), currency: text(action.currency) };
};

const budgetOf = (value: unknown) => ({ budgetAmount: numberOrNull(objectOf(value).budgetAmount) });

export function readInsight(answer: unknown): Insight {
  const raw = objectOf(answer);
  return {
    insightId: textOrNull(raw.insightId),
    expiresAt: raw.expiresAt,
    source: textOrNull(raw.source),
    dataQuality: textOrNull(raw.dataQuality),
    findings: readList<unknown>(raw.findings).map((item) => {
      const finding = objectOf(item);
      return {
        id: textOrNull(finding.id),
        summary: text(finding.summary),
        dataQuality: textOrNull(finding.dataQuality),
        limitations: texts(finding.limitations),
      };
    }),
    evidence: readList<unknown>(raw.evidence).map((item) => {
      const evidence = objectOf(item);
      const value = evidence.value;
      return {
        id: text(evidence.id),
        label: text(evidence.label),
        value: typeof value === 'number' || typeof value === 'string' ? value : null,
        unit: text(evidence.unit),
        period: text(evidence.period),
      };
    }),
    proposals: readList<unknown>(raw.proposals).map((item) => {
      const proposal = objectOf(item);
      const action = objectOf(proposal.action);
      return {
        id: text(proposal.id),
        reason: text(proposal.reason),
        action: { campaignId: text(action.campaignId), ...amountAndCurrency(action) },
        evidenceIds: texts(proposal.evidenceIds),
      };
    }),
    usage: readUsage(raw.usage),
  };
}

export function readPreview(answer: unknown): ActionPreview {
  const raw = objectOf(answer);
  return {
    previewId: text(raw.previewId),
    hash: text(raw.hash),
    campaignName: text(raw.campaignName),
    before: budgetOf(raw.before),
    action: amountAndCurrency(raw.action),
    expiresAt: raw.expiresAt,
  };
}

/** An unrecognised status counts as `unknown`: the change may or may not have happened. */
function statusOf(value: unknown): ActionExecutionStatus {
  return EXECUTION_STATUSES.find((status) => status === value) ?? 'unknown';
}

export function readExecution(answer: unknown): ActionExecution {
  const raw = objectOf(answer);
  const preview = raw.preview && typeof raw.preview === 'object' ? objectOf(raw.preview) : null;
  const observed = raw.observed && typeof raw.observed === 'object' ? budgetOf(raw.observed) : null;
  return {
    executionId: text(raw.executionId),
    status: statusOf(raw.status),
    createdAt: raw.createdAt,
    preview: preview
      ? { before: budgetOf(preview.before), action: amountAndCurrency(preview.action) }
      : null,
    observed,
  };
}

/** Executions whose outcome is not settled yet and may be reconciled. */
export const isUnsettled = (execution: ActionExecution) =>
  execution.status === 'pending' || execution.status === 'unknown';

export async function fetchInsightCapabilities(): Promise<string[]> {
  return texts(objectOf(await apiRequest('/ads/insights/capabilities')).scenarios);
}

export async function requestInsight(request: InsightRequest): Promise<Insight> {
  return readInsight(
    await apiRequest('/ads/insights', { method: 'POST', body: JSON.stringify(request) }),
  );
}

export async function previewAction(insightId: string, proposalId: string): Promise<ActionPreview> {
  return readPreview(
    await apiRequest('/ads/action-previews', {
      method: 'POST',
      body: JSON.stringify({ insightId, proposalId }),
    }),
  );
}

export async function executeAction(preview: ActionPreview): Promise<ActionExecution> {
  return readExecution(
    await apiRequest('/ads/action-executions', {
      method: 'POST',
      body: JSON.stringify({ previewId: preview.previewId, hash: preview.hash, confirmed: true }),
    }),
  );
}

export async function fetchActionExecutions(campaignId: string): Promise<ActionExecution[]> {
  return readList<unknown>(
    await apiRequest(withQuery('/ads/action-executions', { campaignId })),
  ).map(readExecution);
}

export async function reconcileActionExecution(executionId: string): Promise<ActionExecution> {
  return readExecution(
    await apiRequest(path`/ads/action-executions/${executionId}/reconcile`, {
      method: 'POST',
      body: JSON.stringify({ confirmed: true }),
    }),
  );
}
