import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { STATUS_TEXTS } from './creative_rules';

/** The text of a creative or review status; values without one are shown as sent. */
export function useStatusText(): (value: string) => string {
  const { t } = useTranslation('creative');
  return useCallback(
    (value: string) => (STATUS_TEXTS.has(value) ? t(`sb.status.${value}`) : value),
    [t],
  );
}
