import { Badge } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { isNegativeMatch, normaliseMatchType } from '../match_types';

/** A match type as a chip, red for negatives; unknown types as sent. */
export function MatchChip({ matchType }: { matchType: string | null | undefined }) {
  const { t, i18n } = useTranslation('campaign');
  if (!matchType) return <>-</>;
  const normalised = normaliseMatchType(matchType);
  return (
    <Badge color={isNegativeMatch(normalised) ? 'red' : 'blue'} variant="light">
      {i18n.exists(`targeting.${normalised}`, { ns: 'campaign' })
        ? t(`targeting.${normalised}`)
        : matchType}
    </Badge>
  );
}

/** A target kind as plain text; unknown kinds as sent. */
export function KindText({ kind }: { kind: string | null | undefined }) {
  const { t, i18n } = useTranslation('campaign');
  if (!kind) return <>-</>;
  return (
    <>
      {i18n.exists(`targeting.${kind}Target`, { ns: 'campaign' })
        ? t(`targeting.${kind}Target`)
        : kind}
    </>
  );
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
