import { API_BASE } from '../api';
import { appVersion } from '../host';
import { version as buildVersion } from '../../package.json';
import { updateTier, type ReleaseComponent, type UpdateTier } from './version';

export interface UpdateState {
  tier: UpdateTier;
  version: string;
  train: string;
}

export interface UpdateConfig {
  productId: string;
  /** The API base, "<origin>/api/v1". */
  apiBase?: string;
  getAccessToken: () => string | null;
  /** The installed version; null when it cannot be told. */
  installedVersion?: () => Promise<string | null>;
  channel?: string;
}

/** The previous state stays: no token, or no entry for this product in the train. */
export const SKIP = 'skip' as const;

export const UPDATE_CHECK_INTERVAL_MS = 360 * 60 * 1000;

/**
 * The host's application version. In a plain browser there is no host; the version this UI was
 * built as stands in, since the host ships exactly this build.
 */
export async function installedVersion(): Promise<string | null> {
  return (await appVersion()) ?? buildVersion;
}

/** The service origin: the API base without its trailing "/" and "/api/v1". */
export function serviceOrigin(apiBase: string): string {
  return apiBase.replace(/\/+$/, '').replace(/\/api\/v1$/, '');
}

interface ReleaseTrain {
  train: string;
  components: ReleaseComponent[];
}

function asText(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

function parseComponent(value: unknown): ReleaseComponent | null {
  if (!value || typeof value !== 'object') return null;
  const c = value as Record<string, unknown>;
  const minVersion = asText(c.minVersion);
  return {
    component: asText(c.component),
    componentType: asText(c.componentType),
    version: asText(c.version),
    ...(minVersion !== '' ? { minVersion } : {}),
    enforcement: asText(c.enforcement),
  };
}

export async function fetchReleaseTrain(
  apiBase: string,
  token: string,
  channel = 'stable',
): Promise<ReleaseTrain> {
  const address = `${serviceOrigin(apiBase)}/api/v1/platform/release-train/current?channel=${encodeURIComponent(channel)}`;
  const response = await fetch(address, { headers: { Authorization: `Bearer ${token}` } });
  if (!response.ok) throw new Error(`release-train ${response.status}`);
  const answer = (await response.json()) as Record<string, unknown> | null;
  const components = Array.isArray(answer?.components) ? answer.components : [];
  return {
    train: asText(answer?.train),
    components: components.map(parseComponent).filter((c): c is ReleaseComponent => c !== null),
  };
}

/** One update check: the new state, null to clear it, or SKIP to keep the previous one. */
export async function checkForUpdate(
  config: UpdateConfig,
): Promise<UpdateState | null | typeof SKIP> {
  const token = config.getAccessToken();
  if (!token) return SKIP;
  try {
    const [train, installed] = await Promise.all([
      fetchReleaseTrain(config.apiBase ?? API_BASE, token, config.channel ?? 'stable'),
      (config.installedVersion ?? installedVersion)(),
    ]);
    const entry = train.components.find(
      (c) => c.component === config.productId && c.componentType !== 'service',
    );
    if (!entry) return SKIP;
    const tier = updateTier(installed, entry);
    return tier === 'uptodate' ? null : { tier, version: entry.version, train: train.train };
  } catch {
    return null;
  }
}

/** The launcher link that upgrades the product. */
export function launcherUpgradeLink(productId: string): string {
  return `tavrin-launcher://product/${encodeURIComponent(productId)}?action=upgrade`;
}
