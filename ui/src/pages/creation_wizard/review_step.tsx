import { Alert, Group, List, Paper, SimpleGrid, Stack, Table, Text, Title } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { BrandPreview } from '../../components/creation_inputs';
import { JobStatusChip } from '../../components/creation_job_status';
import { formatDateTime } from '../../i18n';
import { JobActions } from './job_actions';
import { productLines, targetLines } from './review_lists';
import type { CreationWizard } from './use_creation_wizard';
import { productCount } from './wizard_model';

function Fact({ label, value }: { label: string; value: string }) {
  return (
    <div>
      <Text size="xs" c="dimmed">
        {label}
      </Text>
      <Text size="sm">{value}</Text>
    </div>
  );
}

/** Step 4: what will be created, and, once saved, the job with its step receipts. */
export function ReviewStep({
  wizard,
  portfolioName,
}: {
  wizard: CreationWizard;
  portfolioName: string;
}) {
  const { t } = useTranslation('creation');
  const { composed, texts, job } = wizard;
  const shown = job ? job.input : composed;
  const brands = composed.campaignType === 'sponsoredBrands';
  const spotlight = brands && composed.brand?.format === 'storeSpotlight';
  const targets = targetLines(shown, t);
  return (
    <Stack gap="md">
      <SimpleGrid cols={{ base: 2, md: 3 }} spacing="sm">
        <Fact label={t('type')} value={t(`typeValue.${composed.campaignType}`)} />
        <Fact label={t('name')} value={composed.name} />
        <Fact label={t('budget')} value={`${composed.budget} USD`} />
        <Fact label={t('group')} value={composed.adGroupName} />
        <Fact label={t('portfolio')} value={portfolioName} />
        <Fact
          label={spotlight ? t('brand.pageCount') : t('products')}
          value={String(productCount(composed, texts.skuText))}
        />
        <Fact label={t('bid')} value={`${composed.bid} USD`} />
        <Fact label={t('targeting')} value={t(`targetingValue.${composed.targeting}`)} />
        <Fact label={t('strategy')} value={t(`strategyValue.${composed.strategy}`)} />
        <Fact label={t('start')} value={composed.startDate} />
        <Fact label={t('end')} value={composed.endDate ?? '—'} />
      </SimpleGrid>
      <div>
        <Title order={6}>{t('productList')}</Title>
        <List size="sm">
          {productLines(composed, texts.skuText).map((line, index) => (
            <List.Item key={index}>{line}</List.Item>
          ))}
        </List>
      </div>
      <div>
        <Title order={6}>{t('targetList')}</Title>
        {shown.targeting === 'auto' ? (
          <Text size="sm">{t('autoHint')}</Text>
        ) : (
          <List size="sm" aria-label={t('targetList')}>
            {targets.map((line, index) => (
              <List.Item key={index}>{line}</List.Item>
            ))}
          </List>
        )}
      </div>
      <Text size="sm" c="dimmed">
        {t('pausedHint')}
      </Text>
      {composed.displayVideo ? (
        <Text size="sm">
          {`${t('displayVideo.title')}: ${composed.displayVideo.assetId} · ${composed.displayVideo.assetVersion}`}
          <br />
          {t('displayVideo.hint')}
        </Text>
      ) : null}
      {brands && composed.brand ? <BrandPreview creative={composed.brand} /> : null}
      {job ? (
        <Paper withBorder p="sm">
          <Stack gap="sm">
            <Group gap="sm">
              <JobStatusChip status={job.status} />
              <Text size="sm">{`${t('jobId')}: ${job.id}`}</Text>
              {job.status === 'succeeded' ? <Text c="green">✓</Text> : null}
              {job.previewExpiresAt && job.status === 'ready' ? (
                <Text size="xs" c="dimmed">
                  {t('previewExpires', { time: formatDateTime(job.previewExpiresAt) })}
                </Text>
              ) : null}
            </Group>
            {job.error ? (
              <Alert color="yellow" variant="light">
                {job.error}
              </Alert>
            ) : null}
            <Table aria-label={t('receipts')}>
              <Table.Caption>{t('receipts')}</Table.Caption>
              <Table.Thead>
                <Table.Tr>
                  <Table.Th>{t('entity')}</Table.Th>
                  <Table.Th>{t('status')}</Table.Th>
                  <Table.Th>{t('platformId')}</Table.Th>
                </Table.Tr>
              </Table.Thead>
              <Table.Tbody>
                {job.steps.length === 0 ? (
                  <Table.Tr>
                    <Table.Td colSpan={3}>
                      <Text size="sm" c="dimmed">
                        {t('needPreview')}
                      </Text>
                    </Table.Td>
                  </Table.Tr>
                ) : (
                  job.steps.map((step) => (
                    <Table.Tr key={step.key}>
                      <Table.Td>{step.key}</Table.Td>
                      <Table.Td>
                        <JobStatusChip status={step.state} />
                      </Table.Td>
                      <Table.Td>{step.platformId || '—'}</Table.Td>
                    </Table.Tr>
                  ))
                )}
              </Table.Tbody>
            </Table>
            <JobActions wizard={wizard} />
          </Stack>
        </Paper>
      ) : null}
    </Stack>
  );
}
