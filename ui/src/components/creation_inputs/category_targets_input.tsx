import {
  Accordion,
  Alert,
  Button,
  Checkbox,
  Group,
  Paper,
  Stack,
  Text,
  Title,
} from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { TARGET_LIMIT } from './bulk_lines';
import { categoriesValid, categoryLabel, type CategoryTarget } from './category_rules';
import { PickerState } from './picker_parts';
import { RefinementFields } from './refinement_fields';
import type { CreationSources } from './sources';

export interface CategoryTargetsInputProps {
  categoryRecommendations: CreationSources['categoryRecommendations'];
  skus: readonly string[];
  value: readonly CategoryTarget[];
  onChange: (categories: CategoryTarget[]) => void;
  /** Target ASINs listed beside the categories; they share the limit of 100. */
  asinCount: number;
  disabled?: boolean;
}

/** Sponsored Display category targets: suggestions loaded on demand, then refinements. */
export function CategoryTargetsInput({
  categoryRecommendations,
  skus,
  value,
  onChange,
  asinCount,
  disabled,
}: CategoryTargetsInputProps) {
  const { t } = useTranslation('creation');
  // Nothing is asked for until the user presses the button; a new SKU list waits for a new press.
  const [requested, setRequested] = useState<string | null>(null);
  const skusKey = JSON.stringify(skus);
  const query = useQuery({
    ...categoryRecommendations(skus),
    enabled: requested === skusKey,
    retry: false,
    refetchOnWindowFocus: false,
  });
  const loading = query.isFetching;
  const full = value.length + asinCount >= TARGET_LIMIT;
  const items = requested === skusKey ? (query.data ?? []) : [];
  const load = () => {
    if (requested === skusKey) void query.refetch();
    else setRequested(skusKey);
  };
  const replace = (index: number, category: CategoryTarget) =>
    onChange(value.map((c, i) => (i === index ? category : c)));
  return (
    <Paper withBorder p="sm">
      <Stack gap="xs">
        <Group justify="space-between">
          <Title order={5}>{t('category.title')}</Title>
          <Button
            size="compact-sm"
            variant="light"
            onClick={load}
            disabled={disabled || skus.length === 0 || loading}
          >
            {t('category.load')}
          </Button>
        </Group>
        <Text size="xs" c="dimmed">
          {t('category.hint')}
        </Text>
        {requested === skusKey ? (
          <PickerState
            loading={loading}
            error={query.isError}
            errorText={t('category.error')}
            retryText={t('category.load')}
            onRetry={load}
            empty={query.isSuccess && items.length === 0}
            emptyText={t('category.empty')}
          />
        ) : null}
        {!loading
          ? items.map((item) => {
              const chosen = value.some((c) => c.categoryId === item.id);
              return (
                <Checkbox
                  key={item.id}
                  aria-label={t('category.select', { name: item.name })}
                  label={[item.name, item.path.join(' / ')].filter(Boolean).join(' · ')}
                  checked={chosen}
                  disabled={disabled || (!chosen && full)}
                  onChange={(event) =>
                    onChange(
                      event.currentTarget.checked
                        ? [...value, { categoryId: item.id, name: item.name }]
                        : value.filter((c) => c.categoryId !== item.id),
                    )
                  }
                />
              );
            })
          : null}
        {value.length > 0 ? (
          <Accordion multiple variant="contained">
            {value.map((category, index) => (
              <Accordion.Item
                key={category.categoryId || index}
                value={category.categoryId || String(index)}
              >
                <Accordion.Control>{`${categoryLabel(category)} · ${t('category.refine')}`}</Accordion.Control>
                <Accordion.Panel>
                  <Stack gap="xs">
                    <RefinementFields
                      category={category}
                      onChange={(next) => replace(index, next)}
                      disabled={disabled}
                    />
                    <Group justify="flex-end">
                      <Button
                        size="compact-sm"
                        variant="subtle"
                        color="red"
                        disabled={disabled}
                        onClick={() => onChange(value.filter((_, i) => i !== index))}
                      >
                        {t('category.remove')}
                      </Button>
                    </Group>
                  </Stack>
                </Accordion.Panel>
              </Accordion.Item>
            ))}
          </Accordion>
        ) : null}
        {!categoriesValid(value, asinCount) ? (
          <Alert color="red" variant="light" role="alert">
            {t('category.invalid')}
          </Alert>
        ) : null}
      </Stack>
    </Paper>
  );
}
