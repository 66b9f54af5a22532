import type { ActiveFilters } from './types';

/** Filters left on "all" (the empty value) are not active. */
export function activeFilters(values: Readonly<Record<string, string>>): ActiveFilters {
  const active: ActiveFilters = {};
  for (const [key, value] of Object.entries(values)) {
    if (value !== '') active[key] = value;
  }
  return active;
}

/** The loader gets nothing rather than an empty object when no filter is active. */
export function listArgument(active: ActiveFilters): ActiveFilters | undefined {
  return Object.keys(active).length > 0 ? active : undefined;
}

export function rowsQueryKey(queryKey: readonly unknown[], active: ActiveFilters): unknown[] {
  return [...queryKey, active];
}
