// Where the end-to-end tests find the sandbox service and its demo data.
import { expect, type Locator, type Page } from '@playwright/test';

export const SANDBOX_PORT = 4200;
export const UI_PORT = 4173;
export const SANDBOX_ORIGIN = `http://127.0.0.1:${SANDBOX_PORT}`;

export const DEMO_COMPANY = 'tavrin-demo';
export const DEMO_PASSWORD = 'Demo@2026';

/** Puts the sandbox back to its seeded state, so every test starts alike. */
export async function resetSandbox(): Promise<void> {
  const response = await fetch(`${SANDBOX_ORIGIN}/__sandbox/reset`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: '{}',
  });
  if (!response.ok)
    throw new Error(`sandbox reset failed: ${response.status} ${await response.text()}`);
}

/** Signs in on the sign-in screen and declines to save the password. */
export async function signIn(page: Page, username: string, company = DEMO_COMPANY): Promise<void> {
  page.once('dialog', (dialog) => void dialog.dismiss());
  await page.getByLabel('公司名称').fill(company);
  await page.getByLabel('用户名').fill(username);
  await page.getByLabel('密码', { exact: true }).fill(DEMO_PASSWORD);
  await page.getByRole('button', { name: '登录', exact: true }).click();
}

/** The panel of the workspace tab on show (every tab keeps its panel mounted). */
export const shownPanel = (page: Page): Locator => page.locator('[data-tab-panel]:visible');

/** Opens a page of a navigation group: the group's button in the rail, then the page in its panel. */
export async function openFromRail(page: Page, group: string, item: string): Promise<void> {
  await page
    .getByRole('navigation', { name: 'Tavrin Ads' })
    .getByRole('button', { name: group })
    .click();
  await page
    .getByRole('complementary', { name: group })
    .getByRole('button', { name: item })
    .click();
}

/** Opens the SP workbench from the rail and selects the demo's US account, Northwind Home Ads. */
export async function showSpWorkbench(page: Page): Promise<void> {
  await page
    .getByRole('navigation', { name: 'Tavrin Ads' })
    .getByRole('button', { name: '广告管理' })
    .click();
  const panel = shownPanel(page);
  await expect(panel.getByRole('heading', { name: '商品推广' })).toBeVisible();
  await panel.getByRole('combobox', { name: '广告账户' }).click();
  await page.getByRole('option', { name: 'Northwind Home Ads', exact: true }).click();
}

/** Signs the demo operator in and opens the SP workbench of the US account. */
export async function openSpWorkbench(page: Page): Promise<void> {
  await page.goto('/');
  await signIn(page, 'operator');
  await showSpWorkbench(page);
}

/** Sends one request to a control endpoint of the sandbox and answers its JSON (if any). */
async function control<T = unknown>(path: string, body?: unknown, method = 'POST'): Promise<T> {
  const response = await fetch(`${SANDBOX_ORIGIN}/__sandbox${path}`, {
    method,
    headers: body === undefined ? undefined : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!response.ok)
    throw new Error(
      `sandbox ${method} ${path} failed: ${response.status} ${await response.text()}`,
    );
  const text = await response.text();
  return (text ? JSON.parse(text) : undefined) as T;
}

export interface FaultOptions {
  /** Only requests of this method ("GET", "PATCH", …); any method when absent. */
  method?: string;
  /** The answer's body: a JSON value, or a string sent as plain text. */
  body?: unknown;
}

/**
 * The next `count` requests of an API path answer `status` (the sandbox's fault injection). A path
 * ending in "*" covers every path it begins; "/api/v1" is implied.
 */
export async function injectFault(
  path: string,
  status: number,
  count = 1,
  options: FaultOptions = {},
): Promise<void> {
  await control('/faults', { path, status, count, ...options });
}

/** The next `count` requests of an API path hang for `ms` and then answer `status` (504). */
export async function hangRequests(
  path: string,
  ms: number,
  options: FaultOptions & { count?: number; status?: number } = {},
): Promise<void> {
  const { count = 1, ...rest } = options;
  await control('/faults', { path, count, hangMs: ms, ...rest });
}

export async function clearFaults(): Promise<void> {
  await fetch(`${SANDBOX_ORIGIN}/__sandbox/faults`, { method: 'DELETE' });
}

/** What the simulated Amazon side does with a change it receives. */
export type PlatformOutcome =
  'confirmed' | 'unconfirmed' | 'unknownApplied' | 'unknownNotApplied' | 'failed';

export interface PlatformScript {
  /** "campaigns", "ad-groups", "keywords", "product-targets", "product-ads", or "*" for all. */
  family: string;
  outcome: PlatformOutcome;
  /** How many of the next changes of the family (default 1). */
  count?: number;
  /** Status and message of a failed change (default 502 and a generic refusal). */
  status?: number;
  message?: string;
  /** Time the platform takes before it answers. */
  delayMs?: number;
}

/**
 * Scripts the next changes of a family: end `unknown` (applied or not), succeed without platform
 * confirmation, fail with a chosen status, or take a chosen time.
 */
export async function scriptPlatformOutcome(script: PlatformScript): Promise<void> {
  await control('/ads/outcomes', script);
}

export async function clearPlatformOutcomes(): Promise<void> {
  await control('/ads/outcomes', undefined, 'DELETE');
}

/** One accepted change as the operation log reads it. */
export interface ChangeRecord {
  entityKind: string;
  entityId: string;
  action: string;
  before: Record<string, unknown>;
  after: Record<string, unknown>;
  source: string;
  outcome: string;
  platformConfirmed: boolean;
  requestKey: string | null;
}

/** The change records of one record ("cmp-12"), or of everything, newest first. */
export async function changeRecords(entityId?: string): Promise<ChangeRecord[]> {
  const query = entityId ? `?entityId=${encodeURIComponent(entityId)}` : '';
  return control<ChangeRecord[]>(`/ads/changes${query}`, undefined, 'GET');
}

/** A notification the service pushes to one user, as a platform event would. */
export interface NotificationDraft {
  username: string;
  title: string;
  body: string;
  type: string;
  severity: 'info' | 'warning' | 'critical';
  data?: Record<string, unknown>;
}

export async function postNotification(draft: NotificationDraft): Promise<void> {
  await control('/notifications', draft);
}

/** Moves the sandbox clock forward; today's figures fill the hours that pass. */
export async function advanceClock(ms: number): Promise<void> {
  await control('/clock/advance', { ms });
}

/** Makes the next upload to the service's storage answer 403, or hold its answer. */
export async function scriptUpload(outcome: 'forbidden' | 'stall', stallSeconds?: number) {
  await control('/uploads/outcomes', { outcome, ...(stallSeconds ? { stallSeconds } : {}) });
}

/** Moves report tasks one stage on (all open ones, or those of an account or one task). */
export async function advanceReportTasks(target: { accountId?: string; taskId?: string } = {}) {
  await control('/report-tasks/advance', target);
}

/** Moves Amazon authorization requests one step on, optionally to a given status. */
export async function advanceAuthorizations(
  target: { requestId?: string; status?: string; message?: string } = {},
) {
  await control('/authorizations/advance', target);
}

/**
 * Seconds each automatic authorization step takes on the sandbox clock; 0 stops requests from
 * moving on by themselves (a reset restores the default).
 */
export async function setAuthorizationStep(seconds: number): Promise<void> {
  await control('/settings', { authorizationStepSeconds: seconds });
}

/** The advertising scope a page opens with, as it travels in the route query. */
export interface AdsScope {
  adAccountId: string;
  profileId?: string;
  from?: string;
  to?: string;
  attributionWindow?: '1d' | '7d' | '14d' | '30d';
}

/** The address of an in-app route with the scope in its query (plus any further parameters). */
export function scopedPath(
  route: string,
  scope: AdsScope,
  extra: Record<string, string> = {},
): string {
  const query = new URLSearchParams();
  for (const [key, value] of Object.entries({ ...scope, ...extra })) {
    if (value !== undefined && value !== '') query.set(key, value);
  }
  const text = query.toString();
  return text ? `${route}?${text}` : route;
}

/** Opens an in-app route with the scope in its query (the page must already be signed in). */
export async function openWithScope(
  page: Page,
  route: string,
  scope: AdsScope,
  extra: Record<string, string> = {},
): Promise<void> {
  await page.goto(scopedPath(route, scope, extra));
}

/**
 * Calls the service's API as another signed-in user of the demo organisation would (someone
 * changing data behind the page's back); answers the JSON of a successful call.
 */
export async function callApiAs<T = unknown>(
  username: string,
  method: string,
  path: string,
  body?: unknown,
): Promise<T> {
  const api = `${SANDBOX_ORIGIN}/api/v1`;
  const login = await fetch(`${api}/auth/headless-login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({
      companyName: DEMO_COMPANY,
      username,
      password: DEMO_PASSWORD,
      productId: 'ads',
    }),
  });
  if (!login.ok) throw new Error(`sign-in of ${username} failed: ${login.status}`);
  const { access_token: token } = (await login.json()) as { access_token: string };
  const response = await fetch(`${api}${path}`, {
    method,
    headers: {
      Authorization: `Bearer ${token}`,
      ...(body === undefined ? {} : { 'Content-Type': 'application/json' }),
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!response.ok)
    throw new Error(`${method} ${path} failed: ${response.status} ${await response.text()}`);
  return (await response.json()) as T;
}

/** Scripts the next report tasks (requests or retries) to fail or be delayed at a stage. */
export async function scriptReportTask(script: {
  outcome: 'failed' | 'delayed';
  stage?: 'requesting' | 'downloading' | 'ingesting';
  message?: string;
  count?: number;
}): Promise<void> {
  await control('/report-tasks/outcomes', script);
}

/** Each stage of a report task takes this long on the sandbox clock by default. */
export const REPORT_STEP_MS = 20_000;
/** What the dashboard's collection states report for one shop; unset fields report normally. */
export interface ShopMonitoringScript {
  accountId: string;
  today?: 'reported' | 'partial' | 'pending' | 'unknown_timezone' | 'unavailable';
  budget?: 'available' | 'partial' | 'delayed' | 'unavailable' | 'initializing' | 'unsupported';
  retry?: 'rate_limited' | 'platform_unavailable';
  currencyUnknown?: boolean;
  reportsMissing?: boolean;
  salesUnsupported?: boolean;
  campaigns?: Array<{ localId: string; deliveryIssue?: string; freshness?: string }>;
}

export async function scriptShopMonitoring(script: ShopMonitoringScript): Promise<void> {
  await control('/monitoring/shops', script);
}

/** How the platform answers the next changes a live automation rule makes. */
export type RuleExecutionOutcome = 'pending' | 'unknown' | 'unknownNotApplied' | 'failed';

/**
 * Scripts the next `count` changes of live rules on a family ("keywords", "campaigns", ...):
 * `pending` (applied, never confirmed), `unknown` (applied, answer lost), `unknownNotApplied`
 * (not applied, answer lost) or `failed`. The execution records them with that status.
 */
export async function scriptRuleExecution(
  family: string,
  outcome: RuleExecutionOutcome,
  count = 1,
): Promise<void> {
  const platform: Record<RuleExecutionOutcome, PlatformOutcome> = {
    pending: 'unconfirmed',
    unknown: 'unknownApplied',
    unknownNotApplied: 'unknownNotApplied',
    failed: 'failed',
  };
  await scriptPlatformOutcome({ family, outcome: platform[outcome], count });
}

/** Runs every enabled automation rule now, as the hourly evaluation does. */
export async function runAutomationRules(): Promise<void> {
  await control('/ads/automation-rules/run', {});
}

/**
 * Moves the sandbox clock to `minutes` past the next full hour `hour` of a zone with a fixed UTC
 * offset (Tokyo: 9), running every hour boundary passed on the way (dayparting plans execute
 * there). Answers the weekday of that local day, 0 = Sunday, as dayparting slots number them.
 */
export async function advanceClockToLocalHour(
  utcOffsetHours: number,
  hour: number,
  minutes = 0,
): Promise<number> {
  const { now } = await control<{ now: number }>('/clock/advance', { ms: 0 });
  const hourMs = 3_600_000;
  const dayMs = 24 * hourMs;
  const local = now + utcOffsetHours * hourMs;
  let target = Math.floor(local / dayMs) * dayMs + hour * hourMs + minutes * 60_000;
  if (target <= local) target += dayMs;
  await control('/clock/advance', { ms: target - local });
  return new Date(target).getUTCDay();
}
