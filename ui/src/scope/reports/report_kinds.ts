// The report kinds, dimensions and task stages of the report workbench, and how each is shown.

export type ReportAdType = 'sp' | 'sb' | 'sd';

export const REPORT_KINDS: Record<ReportAdType, readonly string[]> = {
  sp: [
    'campaigns',
    'adgroups',
    'keywords',
    'search_term',
    'targeting',
    'placement',
    'advertised_product',
    'purchased_product',
  ],
  sb: ['campaigns', 'adgroups', 'placement', 'keywords', 'targeting', 'search_term'],
  sd: ['campaigns', 'adgroups', 'targeting', 'advertised_product'],
};

export const DIMENSIONS = [
  'campaign',
  'placement',
  'searchTerm',
  'keyword',
  'adGroup',
  'target',
  'product',
] as const;
export type Dimension = (typeof DIMENSIONS)[number];

export const GRANULARITIES = ['daily', 'total'] as const;
export type Granularity = (typeof GRANULARITIES)[number];

/** `/reports/sb` → sb, `/reports/sd` → sd, anything else → sp. */
export function adTypeOfPath(pathname: string): ReportAdType {
  if (/\/reports\/sb\/?$/.test(pathname)) return 'sb';
  if (/\/reports\/sd\/?$/.test(pathname)) return 'sd';
  return 'sp';
}

/** The full kinds offered for an ad type, in order ("sp_campaigns", ...). */
export function kindsOf(adType: ReportAdType): string[] {
  return REPORT_KINDS[adType].map((kind) => `${adType}_${kind}`);
}

/** Product mode starts on the advertised products, otherwise on the campaigns. */
export function defaultKind(adType: ReportAdType, productMode: boolean): string {
  return `${adType}_${productMode ? 'advertised_product' : 'campaigns'}`;
}

const DIMENSION_BY_ENDING: readonly [string, Dimension][] = [
  ['_adgroups', 'adGroup'],
  ['_placement', 'placement'],
  ['_search_term', 'searchTerm'],
  ['_keywords', 'keyword'],
  ['_targeting', 'target'],
  ['_product', 'product'],
];

/** The dimension a chosen kind starts with. */
export function dimensionOfKind(kind: string): Dimension {
  return DIMENSION_BY_ENDING.find(([ending]) => kind.endsWith(ending))?.[1] ?? 'campaign';
}

/** The three parts of a kind's text: ad type in capitals and the kind's own text key or words. */
export function kindParts(kind: string): { adType: string; textKey: string | null; words: string } {
  const split = kind.indexOf('_');
  const adType = split > 0 ? kind.slice(0, split) : '';
  const rest = split > 0 ? kind.slice(split + 1) : kind;
  const known = Object.values(REPORT_KINDS).some((kinds) => kinds.includes(rest));
  return {
    adType: adType.toUpperCase(),
    textKey: known ? `workbench.kinds.${rest}` : null,
    words: rest.split('_').filter(Boolean).join(' '),
  };
}

export type TaskStatus = 'waiting' | 'active' | 'delayed' | 'failed' | 'completed';

export interface ReportTask {
  id: string;
  reportKind: string;
  from?: string | null;
  to?: string | null;
  status: string;
  stage?: string | null;
  queueUnavailable?: boolean;
  error?: string | null;
  updatedAt?: number | string | null;
}

const STAGE_KEYS: Record<string, string> = {
  waiting: 'workbench.stages.waiting',
  delayed: 'workbench.stages.delayed',
  active: 'workbench.stages.active',
  failed: 'workbench.stages.failed',
  completed: 'workbench.stages.completed',
  requesting: 'workbench.stages.requesting',
  downloading: 'workbench.stages.downloading',
  ingesting: 'workbench.stages.ingesting',
  ready: 'workbench.stages.ready',
};

/** The text key of a task's stage, or its raw status when nothing names it. */
export function taskStageText(task: Pick<ReportTask, 'status' | 'stage'>): {
  key: string | null;
  raw: string;
} {
  if (task.status === 'failed') return { key: STAGE_KEYS.failed, raw: task.status };
  const stageKey = task.stage ? STAGE_KEYS[task.stage] : undefined;
  if (stageKey) return { key: stageKey, raw: task.status };
  return { key: STAGE_KEYS[task.status] ?? null, raw: task.status };
}

/** The tasks of the page's ad type: those whose kind starts with it. */
export function tasksOfType(tasks: readonly ReportTask[], adType: ReportAdType): ReportTask[] {
  return tasks.filter((task) =>
    String(task.reportKind ?? '')
      .toLowerCase()
      .startsWith(adType),
  );
}
