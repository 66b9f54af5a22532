import { Paper, SimpleGrid, Stack, Text } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import type { CreativeForm } from './creative_rules';
import type { CreativeType } from './sb_creatives_client';
import classes from './sb_creatives.module.css';

/** A mock ad card drawn from the draft; Amazon renders the real one after review. */
export function CreativePreview({ type, form }: { type: CreativeType; form: CreativeForm }) {
  const { t } = useTranslation('creative');
  const video = type === 'brandVideo' || type === 'video';
  return (
    <Stack gap="xs" aria-label={t('sb.preview.title')} component="section">
      <Text fw={600} size="sm">
        {t('sb.preview.title')}
      </Text>
      <Paper withBorder p="sm" className={classes.card}>
        <Stack gap={6}>
          <Text size="xs" c="dimmed">
            Sponsored
          </Text>
          <Text fw={600}>{form.brandName.trim() || t('sb.preview.brand')}</Text>
          <Text size="sm">{form.headlineText.trim() || t('sb.preview.headline')}</Text>
          {video && <div className={classes.video}>{t('sb.preview.video')}</div>}
          {form.asins.length > 0 && (
            <SimpleGrid cols={3} spacing={6}>
              {form.asins.map((asin) => (
                <div key={asin} className={classes.tile}>
                  {asin}
                </div>
              ))}
            </SimpleGrid>
          )}
          {form.subpages.map((page, index) => (
            <div key={index} className={classes.subpage}>
              <Text size="sm" fw={500}>
                {page.pageTitle}
              </Text>
              <Text size="xs" c="dimmed" className={classes.wrap}>
                {page.url}
              </Text>
            </div>
          ))}
        </Stack>
      </Paper>
      <Text size="xs" c="dimmed">
        {t('sb.preview.note')}
      </Text>
    </Stack>
  );
}
