import { useTranslation } from 'react-i18next';

/** The three comparison bases as select options, in the warning texts. */
export function useBasisOptions() {
  const { t } = useTranslation('warning');
  return [
    { value: 'yesterday', label: t('yesterday') },
    { value: 'sequent', label: t('previous_period') },
    { value: 'co', label: t('year_over_year') },
  ];
}
