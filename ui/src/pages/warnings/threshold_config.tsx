import {
  Button,
  Card,
  Group,
  SimpleGrid,
  Select,
  Stack,
  Text,
  TextInput,
  Title,
} from '@mantine/core';
import { notifications } from '@mantine/notifications';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { errorText } from '../../api';
import { LoadFailed } from '../../components/load_failed';
import { useBasisOptions } from './basis_options';
import {
  readThresholds,
  thresholdTexts,
  type ThresholdProblem,
  type ThresholdTexts,
} from './threshold_form';
import {
  fetchThresholds,
  saveThresholds,
  type WarningBasis,
  type WarningField,
  type WarningKind,
} from './warnings_client';

const RELATIVE_FIELDS: [WarningField, string][] = [
  ['numImpressions', 'impressions_decrease_ratio'],
  ['numClicks', 'clicks_decrease_ratio'],
  ['numCSRT', 'conversion_rate_decrease_ratio'],
  ['numACOS', 'acos_increase_ratio'],
];
const ABSOLUTE_FIELDS: [WarningField, string][] = [
  ['absoluteNumImpressions', 'absolute_impressions_decrease'],
  ['absoluteNumClicks', 'absolute_clicks_decrease'],
  ['absoluteNumCSRT', 'absolute_conversion_rate_decrease'],
  ['absoluteNumACOS', 'absolute_acos_increase'],
];

/** The warning thresholds of one dimension and basis, edited and saved together. */
export function ThresholdConfig() {
  const { t } = useTranslation('warning');
  const { t: tc } = useTranslation('common');
  const queryClient = useQueryClient();
  const basisOptions = useBasisOptions();
  const [dimension, setDimension] = useState<WarningKind>('keyword');
  const [basis, setBasis] = useState<WarningBasis>('yesterday');
  const [texts, setTexts] = useState<ThresholdTexts>(() => thresholdTexts(null));
  const [problems, setProblems] = useState<Partial<Record<WarningField, ThresholdProblem>>>({});
  const loaded = useQuery({
    queryKey: ['warnings-date', dimension, basis],
    queryFn: () => fetchThresholds(dimension, basis),
  });
  // Whenever the loaded thresholds, the dimension or the basis change, the form starts again from
  // what was loaded (the defaults when nothing was).
  const source = { data: loaded.data, dimension, basis };
  const [shownFrom, setShownFrom] = useState(source);
  if (
    shownFrom.data !== source.data ||
    shownFrom.dimension !== dimension ||
    shownFrom.basis !== basis
  ) {
    setShownFrom(source);
    setTexts(thresholdTexts(loaded.data ?? null));
    setProblems({});
  }
  const save = useMutation({
    mutationFn: (values: Parameters<typeof saveThresholds>[0]) =>
      saveThresholds(values, dimension, basis),
    onSuccess: () => {
      notifications.show({ color: 'green', message: t('threshold_configuration_saved') });
      void queryClient.invalidateQueries({ queryKey: ['warnings-date', dimension, basis] });
    },
    onError: (error) =>
      notifications.show({ color: 'red', message: errorText(error) || t('save_failed') }),
  });

  const labelOf = (field: WarningField) =>
    t([...RELATIVE_FIELDS, ...ABSOLUTE_FIELDS].find(([f]) => f === field)?.[1] ?? field);
  const describe = (field: WarningField, problem: ThresholdProblem) =>
    problem.kind === 'empty'
      ? t('threshold_field_is_empty', { field: labelOf(field) })
      : tc(problem.message.key, problem.message.values);
  const problemText = (field: WarningField) => {
    const problem = problems[field];
    return problem ? describe(field, problem) : null;
  };

  const submit = () => {
    if (!loaded.isSuccess) return;
    const read = readThresholds(texts);
    if (!read.ok) {
      setProblems(read.problems);
      // Named from what was just read: the state set above is not visible yet.
      const [field, problem] = Object.entries(read.problems)[0] as [WarningField, ThresholdProblem];
      notifications.show({ color: 'red', message: describe(field, problem) });
      return;
    }
    setProblems({});
    save.mutate(read.values);
  };

  const input = ([field, key]: [WarningField, string], step: string) => (
    <TextInput
      key={field}
      label={t(key)}
      inputMode="decimal"
      data-step={step}
      value={texts[field]}
      // Typing into the defaults before the saved thresholds arrive would be wiped by them.
      disabled={!loaded.isSuccess}
      error={problemText(field)}
      onChange={(event) => {
        const value = event.currentTarget.value;
        setTexts((current) => ({ ...current, [field]: value }));
      }}
    />
  );

  return (
    <Stack gap="sm">
      <Group align="flex-end">
        <Select
          label={t('dimension')}
          data={[
            { value: 'keyword', label: t('keyword') },
            { value: 'product', label: t('products') },
          ]}
          value={dimension}
          onChange={(value) => setDimension((value as WarningKind | null) ?? 'keyword')}
          allowDeselect={false}
          w={200}
        />
        <Select
          label={t('comparison_basis_545')}
          data={basisOptions}
          value={basis}
          onChange={(value) => setBasis((value as WarningBasis | null) ?? 'yesterday')}
          allowDeselect={false}
          w={220}
        />
      </Group>
      {loaded.isError ? (
        <LoadFailed
          message={t('load_failed.thresholds')}
          retryLabel={t('load_failed.retry')}
          onRetry={() => void loaded.refetch()}
        />
      ) : (
        <Card
          withBorder
          component="form"
          onSubmit={(event) => {
            event.preventDefault();
            submit();
          }}
        >
          <Title order={5}>{t('alert_trigger_thresholds')}</Title>
          <Text size="sm" mt="sm" fw={500}>
            {t('relative_ratio_0_1_e_g_0_3_a_30_drop')}
          </Text>
          <SimpleGrid cols={{ base: 2, md: 4 }}>
            {RELATIVE_FIELDS.map((entry) => input(entry, '0.01'))}
          </SimpleGrid>
          <Text size="sm" mt="sm" fw={500}>
            {t('absolute_threshold')}
          </Text>
          <SimpleGrid cols={{ base: 2, md: 4 }}>
            {ABSOLUTE_FIELDS.map((entry, index) => input(entry, index >= 2 ? '0.01' : '1'))}
          </SimpleGrid>
          <Group justify="flex-end" mt="md">
            {/* Until the saved thresholds are read the form holds the defaults; saving them then
              would overwrite what the account really uses. */}
            <Button type="submit" loading={save.isPending} disabled={!loaded.isSuccess}>
              {t('save_configuration')}
            </Button>
          </Group>
        </Card>
      )}
    </Stack>
  );
}
