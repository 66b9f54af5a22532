import type { TFunction } from 'i18next';
import type { ReactNode } from 'react';
import { Chip } from '../../../components/metric_chip';
import { isNegativeMatch, normaliseMatchType } from '../match_types';

// Cells take the table's `t`: a translation hook in every row makes long lists slow.

/** A match type as a chip, red for negatives; unknown types as sent. */
export function matchChip(matchType: string | null | undefined, t: TFunction): ReactNode {
  if (!matchType) return '-';
  const normalised = normaliseMatchType(matchType);
  return (
    <Chip color={isNegativeMatch(normalised) ? 'red' : 'blue'}>
      {t(`campaign:targeting.${normalised}`, { defaultValue: matchType })}
    </Chip>
  );
}

/** A target kind as plain text; unknown kinds as sent. */
export function kindText(kind: string | null | undefined, t: TFunction): string {
  if (!kind) return '-';
  return t(`campaign:targeting.${kind}Target`, { defaultValue: kind });
}

/** A campaign id cut to its first 12 characters. */
export function shortCampaignId(id: string | null | undefined): string {
  if (!id) return '-';
  return id.length > 12 ? `${id.slice(0, 12)}…` : id;
}

/** Form values without one field, which the caller sends in its own form. */
export function withoutField<T extends Record<string, unknown>>(values: T, key: string): T {
  const rest = { ...values };
  delete rest[key];
  return rest;
}
