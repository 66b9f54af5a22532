import { SimpleGrid, Paper, Text, Tooltip } from '@mantine/core';
import { useTranslation } from 'react-i18next';

export interface Tile {
  key: string;
  label: string;
  value: string;
  hint: string;
  primary?: boolean;
}

/** The ten figures of a group: four primary, six secondary, each label explained on hover. */
export function MetricTiles({ tiles }: { tiles: Tile[] }) {
  const { t } = useTranslation('dashboard');
  return (
    <SimpleGrid cols={{ base: 2, sm: 5 }} spacing="xs" aria-label={t('design.metrics')} role="list">
      {tiles.map((tile) => (
        <Paper
          key={tile.key}
          withBorder
          p="xs"
          role="listitem"
          data-metric={tile.key}
          bg={tile.primary ? 'var(--mantine-color-default-hover)' : undefined}
        >
          <Tooltip label={tile.hint} withinPortal>
            <Text size="xs" c="dimmed">
              {tile.label}
            </Text>
          </Tooltip>
          <Text fw={tile.primary ? 700 : 500} size={tile.primary ? 'lg' : 'md'} data-value>
            {tile.value}
          </Text>
        </Paper>
      ))}
    </SimpleGrid>
  );
}
