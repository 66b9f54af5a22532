import {
  ActionIcon,
  Badge,
  Card,
  Group,
  Image,
  SimpleGrid,
  Stack,
  Table,
  Text,
  Tooltip,
} from '@mantine/core';
import { IconPencil, IconTrash } from '@tabler/icons-react';
import { useTranslation } from 'react-i18next';
import { formatDateTime } from '../../i18n';
import { durationText, isVideoKind, sizeText, statusLabel, type AssetRow } from './asset_rows';

export interface RowActionsProps {
  onEdit: (row: AssetRow) => void;
  onDelete: (row: AssetRow) => void;
}

export interface AssetViewProps extends RowActionsProps {
  rows: AssetRow[];
  /** The user may edit and delete local records. */
  canManage: boolean;
}

const shownId = (row: AssetRow) => row.amazonCreativeId || row.id;

export function StatusChip({ status }: { status: string | null | undefined }) {
  const { t } = useTranslation('ui');
  const label = statusLabel(status);
  return (
    <Badge color={label.color} variant="light">
      {'key' in label ? t(label.key) : label.raw}
    </Badge>
  );
}

/** "1920 × 1080 · 15s", or the words for a record without a size. */
function SizeLine({ row }: { row: AssetRow }) {
  const { t } = useTranslation('ui');
  return (
    <Text size="sm" c="dimmed">
      {`${sizeText(row) ?? t('specifications_not_provided')}${durationText(row) ?? ''}`}
    </Text>
  );
}

function Rejection({ row }: { row: AssetRow }) {
  if (!row.rejectionReason) return null;
  return (
    <Text size="sm" c="red">
      {row.rejectionReason}
    </Text>
  );
}

function RowActions({ row, onEdit, onDelete }: RowActionsProps & { row: AssetRow }) {
  const { t } = useTranslation('creative');
  return (
    <Group gap={4} wrap="nowrap">
      <Tooltip label={t('creative:tooltip.edit')}>
        <ActionIcon
          variant="subtle"
          aria-label={t('creative:actions.edit')}
          onClick={() => onEdit(row)}
        >
          <IconPencil size={16} />
        </ActionIcon>
      </Tooltip>
      <Tooltip label={t('creative:tooltip.delete')}>
        <ActionIcon
          variant="subtle"
          color="red"
          aria-label={t('creative:actions.delete')}
          onClick={() => onDelete(row)}
        >
          <IconTrash size={16} />
        </ActionIcon>
      </Tooltip>
    </Group>
  );
}

function Preview({ row }: { row: AssetRow }) {
  const { t } = useTranslation('ui');
  const video = isVideoKind(row.creativeKind);
  if (row.thumbnailUrl)
    return <Image src={row.thumbnailUrl} alt={shownId(row)} h={140} fit="contain" />;
  if (!video && row.s3Url)
    return <Image src={row.s3Url} alt={shownId(row)} h={140} fit="contain" />;
  if (video && row.s3Url)
    return (
      <video src={row.s3Url} controls preload="metadata" style={{ width: '100%', height: 140 }} />
    );
  return (
    <Text size="sm" c="dimmed" h={140} ta="center" pt={56}>
      {t('no_preview')}
    </Text>
  );
}

/** One card per asset, for the image and video views. */
export function AssetGallery({ rows, canManage, onEdit, onDelete }: AssetViewProps) {
  return (
    <SimpleGrid cols={{ base: 1, sm: 2, md: 3, lg: 4 }}>
      {rows.map((row) => (
        <Card
          key={`${row.platform ? 'p' : 'l'}-${row.id}`}
          withBorder
          padding="sm"
          role="article"
          aria-label={shownId(row)}
        >
          <Card.Section>
            <Preview row={row} />
          </Card.Section>
          <Stack gap={4} mt="xs">
            {/* Amazon's asset ids are long unbroken strings; they wrap inside the card. */}
            <Text size="sm" fw={500} style={{ overflowWrap: 'anywhere' }}>
              {shownId(row)}
            </Text>
            <Group gap="xs">
              <StatusChip status={row.approvalStatus} />
            </Group>
            <SizeLine row={row} />
            <Rejection row={row} />
            {!row.platform && canManage && (
              <RowActions row={row} onEdit={onEdit} onDelete={onDelete} />
            )}
          </Stack>
        </Card>
      ))}
    </SimpleGrid>
  );
}

/** Every asset as a table row, with its format, size, status and references. */
export function AssetList({
  rows,
  canManage,
  onEdit,
  onDelete,
  timeZone,
}: AssetViewProps & { timeZone: string | null }) {
  const { t, i18n } = useTranslation(['ui', 'creative']);
  const references = (row: AssetRow) =>
    row.platform
      ? t('ad_reference_counts_not_provided')
      : row.amazonCreativeId
        ? t('linked_to_platform_creative')
        : t('reference_counts_not_provided');
  const kindLabel = (kind: string) =>
    t(`creative:kinds.${kind}`, { defaultValue: kind === '' ? '—' : kind });
  return (
    <Table striped aria-label={t('list')}>
      <Table.Thead>
        <Table.Tr>
          <Table.Th>{t('asset')}</Table.Th>
          <Table.Th>{t('format_specifications')}</Table.Th>
          <Table.Th>{t('processing_approval_status')}</Table.Th>
          <Table.Th>{t('references')}</Table.Th>
          <Table.Th>{t('updated_416')}</Table.Th>
          {canManage && <Table.Th>{t('actions')}</Table.Th>}
        </Table.Tr>
      </Table.Thead>
      <Table.Tbody>
        {rows.map((row) => (
          <Table.Tr key={`${row.platform ? 'p' : 'l'}-${row.id}`}>
            <Table.Td>{shownId(row)}</Table.Td>
            <Table.Td>
              <Text size="sm">{kindLabel(row.creativeKind)}</Text>
              <SizeLine row={row} />
            </Table.Td>
            <Table.Td>
              <StatusChip status={row.approvalStatus} />
              <Rejection row={row} />
            </Table.Td>
            <Table.Td>{references(row)}</Table.Td>
            <Table.Td>
              {formatDateTime(row.updatedAt, { timeZone, language: i18n.language })}
            </Table.Td>
            {canManage && (
              <Table.Td>
                {!row.platform && <RowActions row={row} onEdit={onEdit} onDelete={onDelete} />}
              </Table.Td>
            )}
          </Table.Tr>
        ))}
      </Table.Tbody>
    </Table>
  );
}
