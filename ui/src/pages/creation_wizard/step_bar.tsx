import { Badge, Group, Text } from '@mantine/core';
import { useTranslation } from 'react-i18next';

const STEPS = ['basic', 'settings', 'entities', 'preview'] as const;

/** The four steps: finished ones ticked, the current one highlighted. */
export function StepBar({ current }: { current: number }) {
  const { t } = useTranslation('creation');
  return (
    <Group
      component="ol"
      aria-label={t('stepsLabel')}
      gap="lg"
      m={0}
      p={0}
      style={{ listStyle: 'none' }}
    >
      {STEPS.map((key, index) => (
        <Group
          component="li"
          key={key}
          gap={6}
          aria-current={index === current ? 'step' : undefined}
        >
          <Badge
            circle
            variant={index === current ? 'filled' : 'light'}
            color={index < current ? 'green' : 'blue'}
          >
            {index < current ? '✓' : index + 1}
          </Badge>
          <Text size="sm" fw={index === current ? 700 : 400}>
            {t(`step.${key}`)}
          </Text>
        </Group>
      ))}
    </Group>
  );
}
