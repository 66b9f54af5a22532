import { Button, Group, Modal, Stack, Table, Text } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import type { EvaluationHit, EvaluationResult } from '../../api';
import { shown, twoDecimals, vocabulary } from './rule_texts';

function safeguardText(hit: EvaluationHit, t: (key: string) => string): string {
  if (hit.blockedReason) return hit.blockedReason;
  return hit.limited ? t('automation:eval.limited') : t('automation:eval.eligible');
}

/** What a dry run would do; nothing was changed. */
export function EvaluationDialog({
  result,
  onClose,
}: {
  result: EvaluationResult;
  onClose: () => void;
}) {
  const { t } = useTranslation(['automation', 'ui']);
  const hits = result.hits ?? [];
  const afterText = (hit: EvaluationHit) => {
    if (typeof hit.after === 'number') return twoDecimals(hit.after);
    return result.action === 'pause' ? t('automation:eval.pause') : '—';
  };
  return (
    <Modal opened size="xl" title={t('automation:eval.resultTitle')} onClose={onClose}>
      <Stack gap="md">
        <Group gap="xl">
          {(
            [
              ['ui:matches', result.affectedCount],
              ['ui:total_checked', result.totalChecked],
              ['ui:pending_actions', vocabulary(t, 'actions', result.action)],
            ] as const
          ).map(([label, value]) => (
            <Stack key={label} gap={0}>
              <Text size="xs" c="dimmed">
                {t(label)}
              </Text>
              <Text fw={600}>{shown(value)}</Text>
            </Stack>
          ))}
        </Group>
        {hits.length === 0 ? (
          <Text size="sm" c="dimmed">
            {t('automation:eval.noMatches')}
          </Text>
        ) : (
          <Table aria-label={t('automation:eval.resultTitle')}>
            <Table.Thead>
              <Table.Tr>
                <Table.Th>{t('automation:eval.object')}</Table.Th>
                <Table.Th>{t('automation:eval.before')}</Table.Th>
                <Table.Th>{t('automation:eval.after')}</Table.Th>
                <Table.Th>{t('automation:eval.status')}</Table.Th>
              </Table.Tr>
            </Table.Thead>
            <Table.Tbody>
              {hits.map((hit, index) => (
                <Table.Tr key={`${String(hit.entityId)}-${index}`}>
                  <Table.Td>{hit.name || shown(hit.entityId)}</Table.Td>
                  <Table.Td>{twoDecimals(hit.before)}</Table.Td>
                  <Table.Td>{afterText(hit)}</Table.Td>
                  <Table.Td>{safeguardText(hit, t)}</Table.Td>
                </Table.Tr>
              ))}
            </Table.Tbody>
          </Table>
        )}
        <Text size="xs" c="dimmed">
          {t('automation:eval.dryRunHint')}
        </Text>
        <Group justify="flex-end">
          <Button onClick={onClose}>{t('ui:close')}</Button>
        </Group>
      </Stack>
    </Modal>
  );
}
