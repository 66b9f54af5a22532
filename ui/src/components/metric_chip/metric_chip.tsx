import type { ChipTone, MetricChip as MetricChipValue } from '../../i18n';
import { Chip, MutedText, type ChipColor } from './chip';

const TONE_COLOR: Record<Exclude<ChipTone, 'muted'>, ChipColor> = {
  success: 'green',
  warning: 'yellow',
  danger: 'red',
};

/** An ACoS or ROAS figure in its tone; an unavailable figure is a muted dash. */
export function MetricChip({ chip }: { chip: MetricChipValue }) {
  if (chip.tone === 'muted') return <MutedText data-tone="muted">{chip.text}</MutedText>;
  return (
    <Chip color={TONE_COLOR[chip.tone]} data-tone={chip.tone}>
      {chip.text}
    </Chip>
  );
}
