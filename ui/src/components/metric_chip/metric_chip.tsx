import { Badge, Text } from '@mantine/core';
import type { ChipTone, MetricChip as Chip } from '../../i18n';

const TONE_COLOR: Record<Exclude<ChipTone, 'muted'>, string> = {
  success: 'green',
  warning: 'yellow',
  danger: 'red',
};

/** An ACoS or ROAS figure in its tone; an unavailable figure is a muted dash. */
export function MetricChip({ chip }: { chip: Chip }) {
  if (chip.tone === 'muted')
    return (
      <Text span c="dimmed" size="sm" data-tone="muted">
        {chip.text}
      </Text>
    );
  return (
    <Badge color={TONE_COLOR[chip.tone]} variant="light" data-tone={chip.tone}>
      {chip.text}
    </Badge>
  );
}
