// Creation jobs: a campaign is saved as a job, previewed, confirmed and then executed step by
// step by the service. Every mutation names the job version it was made against.
import { apiRequest } from './request_auth';
import { readList } from './list_envelope';
import { path, withQuery } from './path';

export type CreationJobStatus =
  'draft' | 'ready' | 'queued' | 'running' | 'succeeded' | 'failed' | 'unknown' | 'cancelled';

export interface CreationStep {
  key: string;
  state: string;
  platformId?: string | null;
}

export interface CreationJob<Input = Record<string, unknown>> {
  id: string;
  accountId: string;
  version: number;
  status: CreationJobStatus;
  input: Input;
  inputHash?: string | null;
  previewExpiresAt?: string | null;
  steps: CreationStep[];
  error?: string | null;
}

export interface CreationCapabilities {
  campaignTypes: string[];
  targetingByType: Record<string, string[]>;
  displayFormats: string[];
  brandFormats: string[];
}

const BASE = '/ads/creation-jobs';

/** Creating a campaign needs every one of these scopes. */
export const CREATION_SCOPES = [
  'ads:campaign:manage',
  'ads:ad-group:create',
  'ads:ad:create',
  'ads:product-target:create',
] as const;

const texts = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((v): v is string => typeof v === 'string') : [];

/** Reads a job defensively: a missing step list is an empty one. */
function jobOf<Input = Record<string, unknown>>(answer: unknown): CreationJob<Input> {
  const job = (answer ?? {}) as CreationJob<Input>;
  return { ...job, steps: Array.isArray(job.steps) ? job.steps : [] };
}

function post<Input = Record<string, unknown>>(
  url: string,
  body: Record<string, unknown>,
): Promise<CreationJob<Input>> {
  return apiRequest(url, { method: 'POST', body: JSON.stringify(body) }).then(jobOf<Input>);
}

export async function fetchCreationCapabilities(): Promise<CreationCapabilities> {
  const answer = ((await apiRequest(`${BASE}/capabilities`)) ?? {}) as Record<string, unknown>;
  const byType = answer.targetingByType;
  const targetingByType: Record<string, string[]> = {};
  if (byType && typeof byType === 'object' && !Array.isArray(byType))
    for (const [type, list] of Object.entries(byType)) targetingByType[type] = texts(list);
  return {
    campaignTypes: texts(answer.campaignTypes),
    targetingByType,
    displayFormats: texts(answer.displayFormats),
    brandFormats: texts(answer.brandFormats),
  };
}

export async function fetchCreationJobs<Input = Record<string, unknown>>(
  accountId: string,
): Promise<CreationJob<Input>[]> {
  return readList<unknown>(await apiRequest(withQuery(BASE, { accountId }))).map(jobOf<Input>);
}

export async function fetchCreationJob<Input = Record<string, unknown>>(
  id: string,
): Promise<CreationJob<Input>> {
  return jobOf<Input>(await apiRequest(path`/ads/creation-jobs/${id}`));
}

export function saveCreationJob<Input = Record<string, unknown>>(requestKey: string, input: Input) {
  return post<Input>(BASE, { requestKey, input });
}

export function updateCreationDraft<Input = Record<string, unknown>>(
  job: CreationJob<Input>,
  input: Input,
) {
  return post<Input>(path`/ads/creation-jobs/${job.id}/draft`, { version: job.version, input });
}

export function previewCreationJob<Input = Record<string, unknown>>(job: CreationJob<Input>) {
  return post<Input>(path`/ads/creation-jobs/${job.id}/preview`, { version: job.version });
}

export function confirmCreationJob<Input = Record<string, unknown>>(job: CreationJob<Input>) {
  return post<Input>(path`/ads/creation-jobs/${job.id}/confirm`, {
    version: job.version,
    inputHash: job.inputHash ?? '',
  });
}

export function retryCreationJob<Input = Record<string, unknown>>(job: CreationJob<Input>) {
  return post<Input>(path`/ads/creation-jobs/${job.id}/retry`, { version: job.version });
}

export function reconcileCreationStep<Input = Record<string, unknown>>(
  job: CreationJob<Input>,
  stepKey: string,
  platformId: string,
) {
  return post<Input>(path`/ads/creation-jobs/${job.id}/reconcile`, {
    version: job.version,
    stepKey,
    platformId,
  });
}

export function recoverCreationJob<Input = Record<string, unknown>>(job: CreationJob<Input>) {
  return post<Input>(path`/ads/creation-jobs/${job.id}/recover`, { version: job.version });
}

export function cancelCreationJob<Input = Record<string, unknown>>(job: CreationJob<Input>) {
  return post<Input>(path`/ads/creation-jobs/${job.id}/cancel`, { version: job.version });
}

/** Jobs in these states can no longer be edited: the wizard shows them read-only. */
export const isLockedJob = (job: Pick<CreationJob, 'status'> | null | undefined) =>
  job !== null && job !== undefined && job.status !== 'draft' && job.status !== 'ready';

/** Jobs the service is still executing. */
export const isRunningJob = (job: Pick<CreationJob, 'status'> | null | undefined) =>
  job?.status === 'queued' || job?.status === 'running';

/** The scoped-key parts of the account's job list and of one job. */
export const CREATION_JOBS_KEY = ['creation', 'jobs'] as const;
export const creationJobKey = (id: string) => ['creation', 'job', id] as const;

/** A portfolio as the creation picker offers it. */
export interface PortfolioOption {
  id: string;
  name: string;
}

/** The account's portfolios that can take a new campaign (every state but archived). */
export async function fetchPortfolioOptions(accountId: string): Promise<PortfolioOption[]> {
  const records = readList<Record<string, unknown>>(
    await apiRequest(withQuery('/ads/portfolios', { accountId })),
  );
  const text = (value: unknown) =>
    typeof value === 'string' || typeof value === 'number' ? String(value) : '';
  return records
    .filter((record) => text(record.state).toUpperCase() !== 'ARCHIVED')
    .map((record) => {
      const id = text(record.portfolioId) || text(record.id);
      return { id, name: text(record.portfolioName) || text(record.name) || id };
    })
    .filter((option) => option.id !== '');
}
