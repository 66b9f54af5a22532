import { Checkbox, Group, Image, Paper, Stack, Text, Title } from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { formatDateTime } from '../../i18n';
import {
  canTick,
  catalogValue,
  showableImage,
  toggleValue,
  type CatalogMode,
} from './catalog_selection';
import { ChosenChips, Pager, PickerSearch, PickerState } from './picker_parts';
import type { CatalogProduct } from './records';
import type { CreationSources } from './sources';

export interface CatalogPickerProps {
  catalogPage: CreationSources['catalogPage'];
  mode: CatalogMode;
  max: number;
  value: readonly string[];
  onChange: (values: string[]) => void;
  disabled?: boolean;
}

const localZone = () => Intl.DateTimeFormat().resolvedOptions().timeZone;

function ProductRow({
  product,
  mode,
  chosen,
  allowed,
  onToggle,
}: {
  product: CatalogProduct;
  mode: CatalogMode;
  chosen: boolean;
  allowed: boolean;
  onToggle: (on: boolean) => void;
}) {
  const { t, i18n } = useTranslation('creation');
  const value = catalogValue(product, mode);
  const image = showableImage(product.imageUrl);
  const status = [product.selectable ? t('catalog.active') : t('catalog.unavailable')];
  if (product.lastSyncAt)
    status.push(
      `${t('catalog.synced')} ${formatDateTime(product.lastSyncAt, { timeZone: localZone(), language: i18n.language })}`,
    );
  return (
    <Group gap="sm" wrap="nowrap" align="flex-start">
      <Checkbox
        aria-label={t('catalog.select', { sku: value || product.id })}
        checked={chosen}
        disabled={!allowed}
        onChange={(event) => onToggle(event.currentTarget.checked)}
      />
      {image ? (
        <Image src={image} alt="" w={40} h={40} fit="contain" referrerPolicy="no-referrer" />
      ) : null}
      <Stack gap={0} style={{ minWidth: 0 }}>
        <Text size="sm" lineClamp={2}>
          {product.title || product.asin}
        </Text>
        <Text size="xs" c="dimmed">
          {[product.sku, product.asin].filter(Boolean).join(' · ')}
        </Text>
        <Text size="xs" c={product.selectable ? 'dimmed' : 'orange'}>
          {status.join(' · ')}
        </Text>
      </Stack>
    </Group>
  );
}

/** The shop's catalogue: search, pages, and ticks that choose SKUs or ASINs. */
export function CatalogPicker({
  catalogPage,
  mode,
  max,
  value,
  onChange,
  disabled,
}: CatalogPickerProps) {
  const { t } = useTranslation('creation');
  const [search, setSearch] = useState('');
  const [page, setPage] = useState(1);
  const query = useQuery(catalogPage(search, page));
  const items = query.data?.items ?? [];
  return (
    <Paper withBorder p="sm">
      <Stack gap="xs">
        <Title order={5}>{t('catalog.title')}</Title>
        <PickerSearch
          label={t('catalog.search')}
          disabled={disabled}
          onApply={(text) => {
            setSearch(text);
            setPage(1);
          }}
        />
        <Text size="xs" c="dimmed">
          {t('catalog.hint')}
        </Text>
        <PickerState
          loading={query.isFetching}
          loadingText={t('catalog.loading')}
          error={query.isError}
          errorText={t('catalog.error')}
          retryText={t('catalog.retry')}
          onRetry={() => void query.refetch()}
          empty={query.isSuccess && items.length === 0}
          emptyText={t('catalog.empty')}
        />
        {!query.isFetching && !query.isError
          ? items.map((product) => {
              const productValue = catalogValue(product, mode);
              const chosen = productValue !== '' && value.includes(productValue);
              return (
                <ProductRow
                  key={product.id}
                  product={product}
                  mode={mode}
                  chosen={chosen}
                  allowed={!disabled && canTick(product, mode, value, max)}
                  onToggle={(on) => onChange(toggleValue(value, productValue, on))}
                />
              );
            })
          : null}
        <Pager
          summary={t('catalog.selected', { count: value.length, max })}
          canPrevious={page > 1 && !query.isFetching}
          canNext={query.data?.hasMore === true && !query.isFetching}
          onPrevious={() => setPage((p) => Math.max(1, p - 1))}
          onNext={() => setPage((p) => p + 1)}
        />
        <ChosenChips
          items={value.map((v) => ({ value: v, label: v }))}
          ariaLabel={(v) => t('catalog.remove', { sku: v })}
          onRemove={(v) => onChange(toggleValue(value, v, false))}
          disabled={disabled}
        />
      </Stack>
    </Paper>
  );
}
