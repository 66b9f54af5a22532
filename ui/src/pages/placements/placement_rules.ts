import { parseNumberField } from '../../i18n';
import { PLACEMENT_KEYS, type PlacementSetting } from './placements_client';

export const MAX_PERCENTAGE = 900;

// Report rows name placements as the report does; both spellings map to the configuration keys.
const DIMENSION_KEYS: Record<string, string> = {
  'Top of Search on-Amazon': 'PLACEMENT_TOP',
  placementTop: 'PLACEMENT_TOP',
  'Other on-Amazon': 'PLACEMENT_REST_OF_SEARCH',
  placementRestOfSearch: 'PLACEMENT_REST_OF_SEARCH',
  'Detail Page on-Amazon': 'PLACEMENT_PRODUCT_PAGE',
  placementProductPage: 'PLACEMENT_PRODUCT_PAGE',
};

export const placementKeyOf = (dimension: string): string => DIMENSION_KEYS[dimension] ?? dimension;

/** An integer from 0 to 900 once trimmed; "12.5", "-1", "1e2" and blank are not. */
export function parsePercentage(text: string): number | null {
  const parsed = parseNumberField(text, { decimals: 0, min: 0, max: MAX_PERCENTAGE });
  return parsed.ok ? parsed.value : null;
}

/** Submitting needs a valid value that differs from the current one, and the tick. */
export function canSubmit(text: string, current: number, ticked: boolean): boolean {
  const value = parsePercentage(text);
  return ticked && value !== null && value !== current;
}

/** "Top of search: 50% / Rest of search: 0%"; "—" for nothing. */
export function settingsText(
  settings: readonly PlacementSetting[] | null | undefined,
  label: (key: string) => string,
): string {
  if (!settings || settings.length === 0) return '—';
  return settings.map((s) => `${label(s.placement)}: ${s.percentage}%`).join(' / ');
}

export { PLACEMENT_KEYS };
