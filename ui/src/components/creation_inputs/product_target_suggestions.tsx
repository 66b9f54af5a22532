import { Button, Checkbox, Group, Paper, Stack, Text, Title } from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { TARGET_LIMIT } from './bulk_lines';
import { Pager, PickerState } from './picker_parts';
import type { CreationSources } from './sources';

export interface ProductTargetSuggestionsProps {
  productTargets: CreationSources['productTargets'];
  campaignType: string;
  /** Advertised SKUs (Sponsored Products). */
  skus: readonly string[];
  /** Brand ASINs (Sponsored Brands). */
  brandAsins: readonly string[];
  /** ASINs now in the target text area. */
  chosen: readonly string[];
  onToggle: (asin: string, chosen: boolean) => void;
  disabled?: boolean;
}

/** Amazon's product-target suggestions; ticks write the ASIN text area. Never cached. */
export function ProductTargetSuggestions({
  productTargets,
  campaignType,
  skus,
  brandAsins,
  chosen,
  onToggle,
  disabled,
}: ProductTargetSuggestionsProps) {
  const { t } = useTranslation('creation');
  // Cursors of the pages shown so far; the last is the current page ('' is the first).
  const [cursors, setCursors] = useState<string[]>(['']);
  const [loaded, setLoaded] = useState(false);
  const cursor = cursors[cursors.length - 1];
  const ready = campaignType === 'sponsoredBrands' ? brandAsins.length > 0 : skus.length > 0;
  const query = useQuery({
    ...productTargets({ skus, cursor, campaignType, asins: brandAsins }),
    enabled: loaded && ready,
    retry: false,
    refetchOnWindowFocus: false,
    staleTime: 0,
    gcTime: 0,
  });
  const items = query.data?.items ?? [];
  const nextCursor = query.data?.nextCursor ?? '';
  const load = () => {
    setCursors(['']);
    if (loaded && cursors.length === 1) void query.refetch();
    setLoaded(true);
  };
  const full = chosen.length >= TARGET_LIMIT;
  return (
    <Paper withBorder p="sm">
      <Stack gap="xs">
        <Group justify="space-between">
          <Title order={5}>{t('targetCandidates.title')}</Title>
          <Button
            size="compact-sm"
            variant="light"
            onClick={load}
            disabled={disabled || !ready || query.isFetching}
          >
            {t('targetCandidates.load')}
          </Button>
        </Group>
        <Text size="xs" c="dimmed">
          {ready ? t('targetCandidates.hint') : t('targetCandidates.chooseProducts')}
        </Text>
        {loaded && ready ? (
          <PickerState
            loading={query.isFetching}
            loadingText={t('targetCandidates.loading')}
            error={query.isError}
            errorText={t('targetCandidates.error')}
            retryText={t('targetCandidates.retry')}
            onRetry={() => void query.refetch()}
            empty={query.isSuccess && items.length === 0}
            emptyText={t('targetCandidates.empty')}
          />
        ) : null}
        {loaded && ready && !query.isFetching
          ? items.map((item) => {
              const ticked = chosen.includes(item.asin);
              return (
                <Checkbox
                  key={item.asin}
                  aria-label={t('targetCandidates.select', { asin: item.asin })}
                  label={[
                    item.asin,
                    item.themes.length > 0
                      ? item.themes.join(' · ')
                      : t('targetCandidates.noTheme'),
                  ].join(' · ')}
                  checked={ticked}
                  disabled={disabled || (!ticked && full)}
                  onChange={(event) => onToggle(item.asin, event.currentTarget.checked)}
                />
              );
            })
          : null}
        <Pager
          summary={t('targetCandidates.selected', { count: chosen.length })}
          canPrevious={cursors.length > 1 && !query.isFetching}
          canNext={loaded && nextCursor !== '' && nextCursor !== cursor && !query.isFetching}
          onPrevious={() => setCursors((list) => list.slice(0, -1))}
          onNext={() => setCursors((list) => [...list, nextCursor])}
        />
      </Stack>
    </Paper>
  );
}
