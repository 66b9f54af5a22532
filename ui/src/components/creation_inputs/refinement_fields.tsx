import { SimpleGrid, Stack, Text, TextInput } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import {
  REFINEMENT_FIELDS,
  categoryProblems,
  withRefinement,
  type CategoryTarget,
} from './category_rules';

/** The five optional refinements of a category target, each flagged when it breaks the rules. */
export function RefinementFields({
  category,
  onChange,
  disabled,
}: {
  category: CategoryTarget;
  onChange: (category: CategoryTarget) => void;
  disabled?: boolean;
}) {
  const { t } = useTranslation('creation');
  const problems = categoryProblems(category);
  return (
    <Stack gap="xs">
      <SimpleGrid cols={{ base: 1, sm: 2 }} spacing="xs">
        {REFINEMENT_FIELDS.map((field) => (
          <TextInput
            key={field}
            label={t(`category.${field}`)}
            inputMode={field === 'brandId' ? 'numeric' : 'decimal'}
            value={category.refinements?.[field] ?? ''}
            error={problems.includes(field)}
            disabled={disabled}
            onChange={(event) =>
              onChange(withRefinement(category, field, event.currentTarget.value))
            }
          />
        ))}
      </SimpleGrid>
      <Text size="xs" c="dimmed">
        {t('category.rangeHint')}
      </Text>
    </Stack>
  );
}
