import { Badge, Group, Stack, Text } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { outcomeKind, type ItemOutcome, type OutcomeKind } from './item_outcome';

const STATUS_KEY: Record<OutcomeKind, string> = {
  confirmed: 'budget.succeeded',
  localOnly: 'budget.localOnly',
  failed: 'budget.failed',
  skipped: 'budget.skipped',
  unknown: 'budget.unknown',
};

/** The status text of one outcome; only a platform-confirmed change reads as done. */
export function OutcomeBadge({ outcome }: { outcome: ItemOutcome }) {
  const { t } = useTranslation('scope');
  const kind = outcomeKind(outcome);
  return (
    <Badge color={kind === 'confirmed' ? 'green' : 'orange'} variant="light" data-outcome={kind}>
      {t(STATUS_KEY[kind])}
    </Badge>
  );
}

/** One line per item: its id (or a label the caller gives), its status and its error. */
export function OutcomeList({
  items,
  labelOf = (outcome) => outcome.id,
}: {
  items: readonly ItemOutcome[];
  labelOf?: (outcome: ItemOutcome) => string;
}) {
  return (
    <Stack gap={6} component="ul" m={0} p={0} style={{ listStyle: 'none' }}>
      {items.map((outcome, index) => (
        <Group key={`${outcome.id}-${index}`} component="li" gap="sm" wrap="nowrap">
          <Text size="sm" ff="monospace">
            {labelOf(outcome)}
          </Text>
          <OutcomeBadge outcome={outcome} />
          {outcome.error ? (
            <Text size="sm" c="dimmed">
              {outcome.error}
            </Text>
          ) : null}
        </Group>
      ))}
    </Stack>
  );
}
