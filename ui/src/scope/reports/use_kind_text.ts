import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { kindParts } from './report_kinds';

/** "SP · Search terms"; an unknown kind shows its own words. */
export function useKindText(): (kind: string | null | undefined) => string | null {
  const { t } = useTranslation('reports');
  return useCallback(
    (kind) => {
      if (!kind) return null;
      const parts = kindParts(kind);
      const text = parts.textKey ? t(parts.textKey) : parts.words;
      return parts.adType ? `${parts.adType} · ${text}` : text;
    },
    [t],
  );
}
