import { Badge } from '@mantine/core';
import { useTranslation } from 'react-i18next';

/** An object's state as a chip: green when enabled, neutral otherwise; unknown states as sent. */
export function StateChip({ state }: { state: string | null | undefined }) {
  const { t, i18n } = useTranslation('campaign');
  if (!state) return <>-</>;
  return (
    <Badge color={state === 'enabled' ? 'green' : 'gray'} variant="light">
      {i18n.exists(`states.${state}`, { ns: 'campaign' }) ? t(`states.${state}`) : state}
    </Badge>
  );
}
