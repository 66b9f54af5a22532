export type UpdateTier = 'forced' | 'recommended' | 'optional';

type Triple = [number, number, number];

/** Major, minor and patch of a version text; anything unreadable counts as 0. */
export function parseVersion(version: string | null | undefined): Triple {
  const text = version ?? '0.0.0';
  const firstDigit = text.search(/\d/);
  const core = (firstDigit < 0 ? '' : text.slice(firstDigit)).split(/[+-]/)[0] ?? '';
  const parts = core.split('.');
  const part = (i: number): number => {
    const value = Number(parts[i] ?? '');
    return Number.isFinite(value) ? value : 0;
  };
  return [part(0), part(1), part(2)];
}

/** Negative, zero or positive as `a` is below, equal to or above `b`. */
export function compareVersions(
  a: string | null | undefined,
  b: string | null | undefined,
): number {
  const left = parseVersion(a);
  const right = parseVersion(b);
  for (let i = 0; i < 3; i += 1) {
    if (left[i] !== right[i]) return left[i] - right[i];
  }
  return 0;
}

export interface ReleaseComponent {
  component: string;
  componentType: string;
  version: string;
  minVersion?: string;
  enforcement: string;
}

/** How urgently the installed version should move to the component's version. */
export function updateTier(
  installed: string | null,
  target: Pick<ReleaseComponent, 'version' | 'minVersion' | 'enforcement'>,
): UpdateTier | 'uptodate' {
  if (installed === null) return target.enforcement === 'forced' ? 'forced' : 'optional';
  if (compareVersions(installed, target.version) >= 0) return 'uptodate';
  if (target.minVersion && compareVersions(installed, target.minVersion) < 0) return 'forced';
  if (target.enforcement === 'forced') return 'forced';
  if (target.enforcement === 'recommended') return 'recommended';
  return 'optional';
}
