import { useTranslation } from 'react-i18next';
import { Chip } from '../../../components/metric_chip';

/** An object's state as a chip: green when enabled, neutral otherwise; unknown states as sent. */
export function StateChip({ state }: { state: string | null | undefined }) {
  const { t, i18n } = useTranslation('campaign');
  if (!state) return <>-</>;
  return (
    <Chip color={state === 'enabled' ? 'green' : 'gray'}>
      {i18n.exists(`states.${state}`, { ns: 'campaign' }) ? t(`states.${state}`) : state}
    </Chip>
  );
}
