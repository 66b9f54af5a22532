import { Paper, Stack, Text, Title } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { formatOf, type BrandCreative } from './brand_creative';

/** The product page a product video opens. */
export const productPageUrl = (asin: string) =>
  `https://www.amazon.com/dp/${encodeURIComponent(asin)}`;

/** The creative as the review step summarises it, before Amazon renders the real ad. */
export function BrandPreview({ creative }: { creative: BrandCreative }) {
  const { t } = useTranslation('creation');
  const format = formatOf(creative);
  const asins = creative.productAsins ?? [];
  const lines: string[] = [];
  if (format === 'video') {
    if (asins[0]) lines.push(productPageUrl(asins[0]));
  } else {
    lines.push([creative.brandName, creative.headline].filter(Boolean).join(' · '));
    if (creative.landingPageUrl) lines.push(creative.landingPageUrl);
    lines.push(`${t('brand.logo')}: ${creative.logoAssetId ?? ''}`);
  }
  if (format === 'storeSpotlight') {
    for (const page of creative.subpages ?? []) {
      lines.push([page.pageTitle, page.asin].filter(Boolean).join(' · '));
      lines.push(page.url);
    }
  } else if (format === 'productCollection') {
    lines.push(`${t('brand.image')}: ${creative.imageAssetId ?? ''}`);
  } else {
    lines.push(`${t('brand.video')}: ${creative.videoAssetId ?? ''}`);
  }
  return (
    <Paper withBorder p="sm" component="section" aria-label={t('brand.preview')}>
      <Stack gap={4}>
        <Title order={6}>{`${t(`brand.formats.${format}`)} · ${t('brand.preview')}`}</Title>
        {lines.map((line, index) => (
          <Text key={index} size="sm" style={{ overflowWrap: 'anywhere' }}>
            {line}
          </Text>
        ))}
        <Text size="xs" c="dimmed">
          {t('brand.reviewHint')}
        </Text>
      </Stack>
    </Paper>
  );
}
