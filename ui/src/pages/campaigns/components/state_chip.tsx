import type { TFunction } from 'i18next';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Chip } from '../../../components/metric_chip';

/**
 * An object's state as a chip: green when enabled, neutral otherwise; unknown states as sent.
 * Tables call this with their own `t`: a translation hook in every row makes long lists slow.
 */
export function stateChip(state: string | null | undefined, t: TFunction): ReactNode {
  if (!state) return '-';
  return (
    <Chip color={state === 'enabled' ? 'green' : 'gray'}>
      {t(`campaign:states.${state}`, { defaultValue: state })}
    </Chip>
  );
}

/** The state chip where no `t` is at hand. */
export function StateChip({ state }: { state: string | null | undefined }) {
  const { t } = useTranslation('campaign');
  return stateChip(state, t);
}
