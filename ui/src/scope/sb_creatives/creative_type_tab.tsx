import { Alert, Button, Center, Group, Loader, Stack, Table, Text, Tooltip } from '@mantine/core';
import { IconRefresh } from '@tabler/icons-react';
import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { usePermissions } from '../../auth';
import { Chip, MutedText, type ChipColor } from '../../components/metric_chip';
import { errorMessage } from '../../components/resource_table/error_message';
import { formatDateTime } from '../../i18n';
import { useAdsScope } from '../ads_scope_context';
import { CreativeDialog } from './creative_dialog';
import {
  canMoveTo,
  EMPTY_FORM,
  FIRST_PAGE,
  formFrom,
  moveBack,
  moveTo,
  reviewText,
  reviewTone,
  versionLabel,
  versionName,
  versionStatus,
  versionTime,
  type CreativeForm,
  type ReviewTone,
} from './creative_rules';
import { fetchCreativeVersions, type CreativeType } from './sb_creatives_client';
import { useStatusText } from './status_text';

const TONE_COLOR: Record<ReviewTone, ChipColor> = {
  success: 'green',
  danger: 'red',
  warning: 'yellow',
};

export const CREATE_SCOPE = 'ads:creative:create';

/** The versions Amazon holds for one ad and creative type, page by page, with creation. */
export function CreativeTypeTab({ type, adId }: { type: CreativeType; adId: string }) {
  const { t, i18n } = useTranslation(['creative', 'ui']);
  const { scope, scopedQueryKey } = useAdsScope();
  const canCreate = usePermissions().has(CREATE_SCOPE);
  const statusText = useStatusText();
  const accountId = scope.adAccountId;
  const [trail, setTrail] = useState(FIRST_PAGE);
  const [dialog, setDialog] = useState<CreativeForm | null>(null);
  const typeLabel = t(`creative:sb.types.${type}`);

  const versions = useQuery({
    queryKey: scopedQueryKey(['sb-creative-versions', adId, type, trail.current]),
    queryFn: () => fetchCreativeVersions(accountId ?? '', adId, type, trail.current),
    enabled: accountId !== null,
    retry: false,
  });
  const nextToken = versions.data?.nextToken ?? null;
  const rows = versions.data?.items ?? [];
  const when = (value: string | null) =>
    formatDateTime(value, { timeZone: scope.timezone, language: i18n.language });

  return (
    <Stack gap="sm">
      <Group justify="space-between" wrap="nowrap">
        <Text size="sm" c="dimmed">
          {t(`creative:sb.types.${type}Desc`)}
        </Text>
        <Group gap="xs" wrap="nowrap">
          <Tooltip label={t('ui:fetch_list_from_amazon')}>
            <Button
              variant="default"
              leftSection={<IconRefresh size={16} />}
              disabled={!accountId}
              onClick={() => void versions.refetch()}
            >
              {t('ui:refresh')}
            </Button>
          </Tooltip>
          <Button disabled={!accountId || !canCreate} onClick={() => setDialog(EMPTY_FORM)}>
            {`${t('ui:create')} ${typeLabel}`}
          </Button>
        </Group>
      </Group>
      {versions.isPending && accountId ? (
        <Center py="lg">
          <Loader size="sm" />
        </Center>
      ) : versions.isError ? (
        <Alert color="red" variant="light">
          {t('ui:load_failed') + errorMessage(versions.error)}
        </Alert>
      ) : rows.length === 0 ? (
        <Text c="dimmed" size="sm" ta="center" py="lg">
          {t('ui:creative_empty_type', { type: typeLabel })}
        </Text>
      ) : (
        <Table.ScrollContainer minWidth={720}>
          <Table aria-label={t('ui:creative_list_type', { type: typeLabel })}>
            <Table.Thead>
              <Table.Tr>
                <Table.Th>{t('ui:creative_versions')}</Table.Th>
                <Table.Th>{t('ui:name')}</Table.Th>
                <Table.Th>{t('ui:status')}</Table.Th>
                <Table.Th>{t('ui:review')}</Table.Th>
                <Table.Th>{t('ui:updated_416')}</Table.Th>
                <Table.Th>{t('ui:version_actions')}</Table.Th>
              </Table.Tr>
            </Table.Thead>
            <Table.Tbody>
              {rows.map((version, index) => {
                const status = versionStatus(version);
                const review = reviewText(version);
                return (
                  <Table.Tr key={`${version.creativeId ?? ''}:${versionLabel(version)}:${index}`}>
                    <Table.Td>{versionLabel(version)}</Table.Td>
                    <Table.Td>{versionName(version)}</Table.Td>
                    <Table.Td>
                      {status ? (
                        <Chip color="gray">{statusText(status)}</Chip>
                      ) : (
                        <MutedText>—</MutedText>
                      )}
                    </Table.Td>
                    <Table.Td>
                      <Chip color={TONE_COLOR[reviewTone(version)]} data-tone={reviewTone(version)}>
                        {review ? statusText(review) : t('creative:sb.preview.notProvided')}
                      </Chip>
                    </Table.Td>
                    <Table.Td>{when(versionTime(version))}</Table.Td>
                    <Table.Td>
                      <Button
                        size="xs"
                        variant="subtle"
                        disabled={!canCreate || !accountId}
                        onClick={() => setDialog(formFrom(version.creativeProperties))}
                      >
                        {t('ui:create_from_this_version')}
                      </Button>
                    </Table.Td>
                  </Table.Tr>
                );
              })}
            </Table.Tbody>
          </Table>
        </Table.ScrollContainer>
      )}
      <Group justify="flex-end" gap="xs">
        <Button
          variant="default"
          size="xs"
          disabled={trail.previous.length === 0}
          onClick={() => setTrail(moveBack)}
        >
          {t('creative:sb.preview.previous')}
        </Button>
        <Button
          variant="default"
          size="xs"
          disabled={!canMoveTo(trail, nextToken)}
          onClick={() => {
            if (canMoveTo(trail, nextToken)) setTrail(moveTo(trail, nextToken));
          }}
        >
          {t('creative:sb.preview.next')}
        </Button>
      </Group>
      {dialog && (
        <CreativeDialog
          type={type}
          accountId={accountId}
          adId={adId}
          initial={dialog}
          onClose={() => setDialog(null)}
          onCreated={() => {
            setDialog(null);
            void versions.refetch();
          }}
        />
      )}
    </Stack>
  );
}
