import { Button, Group, Paper, Stack, Text, ThemeIcon, Title } from '@mantine/core';
import { useTranslation } from 'react-i18next';

const STEPS = [1, 2, 3] as const;

/** Shown instead of figures while the user has no ad account at all. */
export function FirstUsePanel({ onConnect }: { onConnect: () => void }) {
  const { t } = useTranslation('dashboard');
  return (
    <Paper withBorder p="lg">
      <Stack gap="md">
        <div>
          <Title order={3}>{t('firstUse.title')}</Title>
          <Text c="dimmed">{t('firstUse.subtitle')}</Text>
        </div>
        {STEPS.map((step) => (
          <Group key={step} align="flex-start" wrap="nowrap">
            <ThemeIcon radius="xl" variant="light">
              {step}
            </ThemeIcon>
            <div>
              <Text fw={600}>{t(`firstUse.step${step}Title`)}</Text>
              <Text size="sm" c="dimmed">
                {t(`firstUse.step${step}Body`)}
              </Text>
            </div>
          </Group>
        ))}
        <Group>
          <Button onClick={onConnect}>{t('firstUse.connect')}</Button>
        </Group>
      </Stack>
    </Paper>
  );
}
