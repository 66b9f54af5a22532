/** Match types as the service writes them, brought to one display key. */
export function normaliseMatchType(raw: string): string {
  const flat = raw.replace(/_/g, '').toLowerCase();
  if (flat === 'negativeexact' || flat === 'exactnegative') return 'negativeExact';
  if (flat === 'negativephrase' || flat === 'phrasenegative') return 'negativePhrase';
  return flat;
}

export const isNegativeMatch = (normalised: string) => normalised.startsWith('negative');

export const POSITIVE_MATCH_TYPES = ['exact', 'phrase', 'broad'] as const;
export const NEGATIVE_MATCH_TYPES = ['exact_negative', 'phrase_negative'] as const;
