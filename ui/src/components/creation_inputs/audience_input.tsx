import {
  Alert,
  Button,
  Checkbox,
  Group,
  Paper,
  Select,
  Stack,
  Text,
  TextInput,
  Title,
} from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  AUDIENCE_LIMIT,
  LOOKBACKS_BY_EVENT,
  RELATIONS_BY_EVENT,
  REMARKETING_EVENTS,
  isAmazonAudience,
  newRemarketingAudience,
  remarketingValid,
  withEvent,
  withRelation,
  type AmazonAudienceEntry,
  type AudienceEntry,
  type RemarketingAudience,
  type RemarketingEvent,
  type RemarketingRelation,
} from './audience_rules';
import { categoryProblems } from './category_rules';
import { ChosenChips, Pager, PickerSearch, PickerState } from './picker_parts';
import { RefinementFields } from './refinement_fields';
import type { CreationSources } from './sources';

export interface AudienceInputProps {
  audiencePage: CreationSources['audiencePage'];
  /** Amazon audiences need both; without them the search asks for nothing. */
  ready: boolean;
  /** Remarketing entries first, then Amazon audiences. */
  value: readonly AudienceEntry[];
  onChange: (entries: AudienceEntry[]) => void;
  /** 100 in the wizard, 1 in a child-object dialog. */
  max?: number;
  disabled?: boolean;
}

function RemarketingBlock({
  entry,
  number,
  onChange,
  onRemove,
  disabled,
}: {
  entry: RemarketingAudience;
  number: number;
  onChange: (entry: RemarketingAudience) => void;
  onRemove: () => void;
  disabled?: boolean;
}) {
  const { t } = useTranslation('creation');
  const category = entry.category;
  return (
    <Paper withBorder p="xs" role="group" aria-label={t('audience.row', { number })}>
      <Stack gap="xs">
        <Group justify="space-between">
          <Text size="sm" fw={500}>
            {t('audience.row', { number })}
          </Text>
          <Button
            size="compact-sm"
            variant="subtle"
            color="red"
            onClick={onRemove}
            disabled={disabled}
          >
            {t('audience.remove')}
          </Button>
        </Group>
        <Group grow gap="xs" align="flex-start">
          <Select
            label={t('audience.event')}
            data={REMARKETING_EVENTS.map((event) => ({
              value: event,
              label: t(`audience.events.${event}`),
            }))}
            value={entry.event}
            allowDeselect={false}
            disabled={disabled}
            onChange={(event) => event && onChange(withEvent(entry, event as RemarketingEvent))}
          />
          <Select
            label={t('audience.relation')}
            data={RELATIONS_BY_EVENT[entry.event].map((relation) => ({
              value: relation,
              label: t(`audience.relations.${relation}`),
            }))}
            value={entry.relation}
            allowDeselect={false}
            disabled={disabled}
            onChange={(relation) =>
              relation && onChange(withRelation(entry, relation as RemarketingRelation))
            }
          />
          <Select
            label={t('audience.lookback')}
            data={LOOKBACKS_BY_EVENT[entry.event].map((days) => ({
              value: String(days),
              label: t('audience.days', { count: days }),
            }))}
            value={String(entry.lookback)}
            allowDeselect={false}
            disabled={disabled}
            onChange={(days) => days && onChange({ ...entry, lookback: Number(days) })}
          />
        </Group>
        {entry.relation === 'category' && category ? (
          <>
            <TextInput
              label={t('audience.categoryId')}
              inputMode="numeric"
              value={category.categoryId}
              error={categoryProblems(category).includes('categoryId')}
              disabled={disabled}
              onChange={(event) =>
                onChange({
                  ...entry,
                  category: { ...category, categoryId: event.currentTarget.value.trim() },
                })
              }
            />
            <RefinementFields
              category={category}
              disabled={disabled}
              onChange={(next) => onChange({ ...entry, category: next })}
            />
            {!remarketingValid(entry) ? (
              <Alert color="red" variant="light" role="alert">
                {t('category.invalid')}
              </Alert>
            ) : null}
          </>
        ) : null}
      </Stack>
    </Paper>
  );
}

function AmazonAudiences({
  audiencePage,
  ready,
  chosen,
  room,
  max,
  onToggle,
  disabled,
}: {
  audiencePage: CreationSources['audiencePage'];
  ready: boolean;
  chosen: readonly AmazonAudienceEntry[];
  /** How many more entries fit beside the remarketing ones. */
  room: number;
  max: number;
  onToggle: (entry: AmazonAudienceEntry, on: boolean) => void;
  disabled?: boolean;
}) {
  const { t } = useTranslation('creation');
  const [search, setSearch] = useState('');
  const [tokens, setTokens] = useState<string[]>(['']);
  const token = tokens[tokens.length - 1];
  const query = useQuery({
    ...audiencePage(search, token),
    enabled: ready,
    retry: false,
    refetchOnWindowFocus: false,
  });
  const items = query.data?.items ?? [];
  const nextToken = query.data?.nextToken ?? '';
  const isChosen = (id: string) => chosen.some((entry) => entry.audienceId === id);
  return (
    <Stack gap="xs">
      <Title order={6}>{t('audience.standard.title')}</Title>
      <Text size="xs" c="dimmed">
        {t('audience.standard.hint', { max })}
      </Text>
      <PickerSearch
        label={t('audience.standard.search')}
        disabled={disabled}
        onApply={(text) => {
          setSearch(text);
          setTokens(['']);
        }}
      />
      {ready ? (
        <PickerState
          loading={query.isFetching}
          loadingText={t('catalog.loading')}
          error={query.isError}
          errorText={t('audience.standard.error')}
          retryText={t('catalog.retry')}
          onRetry={() => void query.refetch()}
          empty={query.isSuccess && items.length === 0}
          emptyText={t('audience.standard.empty')}
        />
      ) : null}
      {!query.isFetching
        ? items.map((audience) => {
            const ticked = isChosen(audience.id);
            return (
              <Checkbox
                key={audience.id}
                aria-label={audience.name}
                checked={ticked}
                disabled={disabled || (!ticked && room <= 0)}
                onChange={(event) =>
                  onToggle(
                    { event: 'audience', audienceId: audience.id, audienceName: audience.name },
                    event.currentTarget.checked,
                  )
                }
                label={
                  <Stack gap={0}>
                    <Text size="sm">{audience.name}</Text>
                    <Text size="xs" c="dimmed">
                      {audience.path.join(' / ')}
                    </Text>
                    {audience.description ? (
                      <Text size="xs" c="dimmed">
                        {audience.description}
                      </Text>
                    ) : null}
                  </Stack>
                }
              />
            );
          })
        : null}
      <Pager
        summary={t('catalog.selected', { count: chosen.length, max })}
        canPrevious={tokens.length > 1 && !query.isFetching}
        canNext={nextToken !== '' && !tokens.includes(nextToken) && !query.isFetching}
        onPrevious={() => setTokens((list) => list.slice(0, -1))}
        onNext={() => setTokens((list) => [...list, nextToken])}
      />
      <ChosenChips
        items={chosen.map((entry) => ({
          value: entry.audienceId,
          label: entry.audienceName || entry.audienceId,
        }))}
        ariaLabel={(id) => {
          const entry = chosen.find((e) => e.audienceId === id);
          return `${entry?.audienceName || id} ×`;
        }}
        onRemove={(id) => onToggle({ event: 'audience', audienceId: id }, false)}
        disabled={disabled}
      />
    </Stack>
  );
}

/** Remarketing and Amazon audiences sharing one total. */
export function AudienceInput({
  audiencePage,
  ready,
  value,
  onChange,
  max = AUDIENCE_LIMIT,
  disabled,
}: AudienceInputProps) {
  const { t } = useTranslation('creation');
  const remarketing = value.filter(
    (entry): entry is RemarketingAudience => !isAmazonAudience(entry),
  );
  const amazon = value.filter(isAmazonAudience);
  const emit = (r: RemarketingAudience[], a: AmazonAudienceEntry[]) => onChange([...r, ...a]);
  return (
    <Paper withBorder p="sm">
      <Stack gap="sm">
        <Title order={5}>{t('audience.title')}</Title>
        <Text size="xs" c="dimmed">
          {t('audience.hint')}
        </Text>
        {remarketing.map((entry, index) => (
          <RemarketingBlock
            key={index}
            entry={entry}
            number={index + 1}
            disabled={disabled}
            onChange={(next) =>
              emit(
                remarketing.map((e, i) => (i === index ? next : e)),
                amazon,
              )
            }
            onRemove={() =>
              emit(
                remarketing.filter((_, i) => i !== index),
                amazon,
              )
            }
          />
        ))}
        <Group>
          <Button
            size="compact-sm"
            variant="light"
            disabled={disabled || remarketing.length >= max - amazon.length}
            onClick={() => emit([...remarketing, newRemarketingAudience()], amazon)}
          >
            {t('audience.add')}
          </Button>
        </Group>
        <AmazonAudiences
          audiencePage={audiencePage}
          ready={ready}
          chosen={amazon}
          room={max - remarketing.length - amazon.length}
          max={max}
          disabled={disabled}
          onToggle={(entry, on) =>
            emit(
              remarketing,
              on
                ? amazon.some((e) => e.audienceId === entry.audienceId)
                  ? amazon
                  : [...amazon, entry]
                : amazon.filter((e) => e.audienceId !== entry.audienceId),
            )
          }
        />
      </Stack>
    </Paper>
  );
}
