import {
  Alert,
  Button,
  Group,
  NativeSelect,
  Paper,
  Stack,
  Text,
  TextInput,
  Textarea,
} from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import { useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import {
  BRAND_FORMATS,
  BRAND_NAME_MAX,
  HEADLINE_MAX,
  PAGE_TITLE_MAX,
  emptySubpages,
  formatOf,
  maxBrandAsins,
  withFormat,
  type BrandCreative,
  type BrandFormat,
  type StoreSubpage,
} from './brand_creative';
import { upperLines } from './bulk_lines';
import { CatalogPicker } from './catalog_picker';
import type { BrandOption, StorePage } from './records';
import type { CreationSources, SourceQuery } from './sources';

export interface BrandCreativeInputProps {
  sources: Pick<CreationSources, 'brands' | 'storePages' | 'storePageAsins' | 'catalogPage'>;
  /** The brand formats the service offers; product collection alone when it names none. */
  formats?: readonly BrandFormat[];
  value: BrandCreative;
  onChange: (creative: BrandCreative) => void;
  disabled?: boolean;
}

const brandLabel = (brand: BrandOption) =>
  brand.brandRegistryName || brand.brandName || brand.brandEntityId;

const pageLabel = (page: StorePage) => page.storePageName || page.storePageUrl || '';

/** A list the creative needs, with its failure and a retry; the list itself when loaded. */
function useList<T>(source: SourceQuery<T[]>, enabled = true) {
  const query = useQuery({ ...source, enabled, retry: false, refetchOnWindowFocus: false });
  return { items: query.data ?? [], query };
}

function ListFailure({ error, onRetry }: { error: Error | null; onRetry: () => void }) {
  const { t } = useTranslation('creation');
  if (!error) return null;
  return (
    <Alert color="red" variant="light" role="alert">
      <Group justify="space-between" gap="sm">
        <Text size="sm">{error.message}</Text>
        <Button size="compact-sm" variant="light" color="red" onClick={onRetry}>
          {t('brand.retry')}
        </Button>
      </Group>
    </Alert>
  );
}

function Choice({
  label,
  value,
  options,
  onChange,
  disabled,
}: {
  label: string;
  value: string;
  options: ReadonlyArray<{ value: string; label: string }>;
  onChange: (value: string) => void;
  disabled?: boolean;
}) {
  return (
    <NativeSelect
      label={label}
      value={value}
      disabled={disabled}
      data={[{ value: '', label: '—' }, ...options]}
      onChange={(event) => onChange(event.currentTarget.value)}
    />
  );
}

function SubpageBlock({
  number,
  subpage,
  pages,
  storePageAsins,
  onChange,
  disabled,
}: {
  number: number;
  subpage: StoreSubpage;
  pages: readonly StorePage[];
  storePageAsins: CreationSources['storePageAsins'];
  onChange: (subpage: StoreSubpage) => void;
  disabled?: boolean;
}) {
  const { t } = useTranslation('creation');
  const asins = useList(storePageAsins(subpage.url), subpage.url !== '');
  return (
    <Paper withBorder p="xs" role="group" aria-label={t('brand.subpage', { number })}>
      <Stack gap="xs">
        <Text size="sm" fw={500}>
          {t('brand.subpage', { number })}
        </Text>
        <Choice
          label={t('brand.page')}
          value={subpage.url}
          disabled={disabled}
          options={pages.map((page) => ({
            value: page.storePageUrl ?? '',
            label: pageLabel(page),
          }))}
          onChange={(url) => {
            const page = pages.find((p) => p.storePageUrl === url);
            onChange({
              url,
              pageTitle: [...(page?.storePageName ?? '')].slice(0, PAGE_TITLE_MAX).join(''),
              asin: '',
            });
          }}
        />
        <TextInput
          label={t('brand.pageTitle')}
          value={subpage.pageTitle}
          maxLength={PAGE_TITLE_MAX}
          disabled={disabled}
          onChange={(event) => onChange({ ...subpage, pageTitle: event.currentTarget.value })}
        />
        <Choice
          label={t('brand.pageAsin')}
          value={subpage.asin}
          disabled={disabled || subpage.url === ''}
          options={asins.items.map((asin) => ({ value: asin, label: asin }))}
          onChange={(asin) => onChange({ ...subpage, asin })}
        />
        <ListFailure error={asins.query.error} onRetry={() => void asins.query.refetch()} />
      </Stack>
    </Paper>
  );
}

/** The Sponsored Brands creative in one of its four formats. Asset ids are entered by hand. */
export function BrandCreativeInput({
  sources,
  formats,
  value,
  onChange,
  disabled,
}: BrandCreativeInputProps) {
  const { t } = useTranslation('creation');
  const format = formatOf(value);
  const offered = BRAND_FORMATS.filter((f) =>
    formats && formats.length > 0 ? formats.includes(f) : f === 'productCollection',
  );
  const brands = useList(sources.brands());
  const stores = useList(sources.storePages(), format === 'storeSpotlight');
  const brandPages = stores.items.filter(
    (page) => page.brandEntityId === value.brandEntityId && page.storePageUrl,
  );
  const landing = brandPages.find((page) => page.storePageUrl === value.landingPageUrl);
  const sameStore = landing ? brandPages.filter((page) => page.entityId === landing.entityId) : [];
  // The ASIN text area keeps what is typed; the creative keeps its cleaned lines.
  const [asinText, setAsinText] = useState((value.productAsins ?? []).join('\n'));
  const setAsins = (asins: string[], text = asins.join('\n')) => {
    setAsinText(text);
    onChange({ ...value, productAsins: asins });
  };
  const set = (patch: Partial<BrandCreative>) => onChange({ ...value, ...patch });
  const field = (
    label: string,
    key: 'logoAssetId' | 'imageAssetId' | 'videoAssetId' | 'landingPageUrl',
  ): ReactNode => (
    <TextInput
      label={label}
      value={value[key] ?? ''}
      disabled={disabled}
      spellCheck={false}
      onChange={(event) => set({ [key]: event.currentTarget.value.trim() })}
    />
  );
  const subpages = value.subpages ?? emptySubpages();
  return (
    <Paper withBorder p="sm">
      <Stack gap="sm">
        <NativeSelect
          label={t('brand.format')}
          value={format}
          disabled={disabled}
          data={offered.map((f) => ({ value: f, label: t(`brand.formats.${f}`) }))}
          onChange={(event) => {
            setAsinText('');
            onChange(withFormat(value, event.currentTarget.value as BrandFormat));
          }}
        />
        <Choice
          label={t('brand.brand')}
          value={value.brandEntityId ?? ''}
          disabled={disabled}
          options={brands.items.map((brand) => ({
            value: brand.brandEntityId,
            label: brandLabel(brand),
          }))}
          onChange={(id) => {
            const brand = brands.items.find((b) => b.brandEntityId === id);
            const next: BrandCreative = {
              ...value,
              brandEntityId: id,
              brandName: brand ? brand.brandRegistryName || brand.brandName || '' : '',
              logoAssetId: '',
            };
            if (format === 'storeSpotlight') {
              next.landingPageUrl = '';
              next.subpages = emptySubpages();
            }
            onChange(next);
          }}
        />
        <ListFailure error={brands.query.error} onRetry={() => void brands.query.refetch()} />
        {format !== 'video' ? (
          <>
            <TextInput
              label={t('brand.name')}
              value={value.brandName ?? ''}
              maxLength={BRAND_NAME_MAX}
              disabled={disabled}
              onChange={(event) => set({ brandName: event.currentTarget.value })}
            />
            <TextInput
              label={t('brand.headline')}
              value={value.headline ?? ''}
              maxLength={HEADLINE_MAX}
              disabled={disabled}
              onChange={(event) => set({ headline: event.currentTarget.value })}
            />
            {field(t('brand.logo'), 'logoAssetId')}
          </>
        ) : null}
        {format === 'productCollection' ? field(t('brand.image'), 'imageAssetId') : null}
        {format === 'video' || format === 'brandVideo'
          ? field(t('brand.video'), 'videoAssetId')
          : null}
        {format === 'productCollection' || format === 'brandVideo'
          ? field(t('brand.landing'), 'landingPageUrl')
          : null}
        {format === 'video' ? (
          <Text size="sm" c="dimmed">
            {t('brand.detailLanding')}
          </Text>
        ) : null}
        {format !== 'storeSpotlight' ? (
          <>
            <CatalogPicker
              catalogPage={sources.catalogPage}
              mode="asin"
              max={maxBrandAsins(format)}
              value={value.productAsins ?? []}
              onChange={(asins) => setAsins(asins)}
              disabled={disabled}
            />
            <Textarea
              label={t('brand.products')}
              description={t(`brand.productsHints.${format}`)}
              value={asinText}
              rows={3}
              spellCheck={false}
              disabled={disabled}
              onChange={(event) =>
                setAsins(upperLines(event.currentTarget.value), event.currentTarget.value)
              }
            />
          </>
        ) : (
          <>
            <Choice
              label={t('brand.landing')}
              value={value.landingPageUrl ?? ''}
              disabled={disabled || !value.brandEntityId}
              options={brandPages.map((page) => ({
                value: page.storePageUrl ?? '',
                label: pageLabel(page),
              }))}
              onChange={(url) => set({ landingPageUrl: url, subpages: emptySubpages() })}
            />
            <ListFailure error={stores.query.error} onRetry={() => void stores.query.refetch()} />
            <Text size="sm" c="dimmed">
              {t('brand.spotlightHint')}
            </Text>
            {subpages.map((subpage, index) => (
              <SubpageBlock
                key={index}
                number={index + 1}
                subpage={subpage}
                pages={sameStore}
                storePageAsins={sources.storePageAsins}
                disabled={disabled || !landing}
                onChange={(next) =>
                  set({ subpages: subpages.map((s, i) => (i === index ? next : s)) })
                }
              />
            ))}
          </>
        )}
        <Text size="sm" c="dimmed">
          {t('brand.reviewHint')}
        </Text>
      </Stack>
    </Paper>
  );
}
