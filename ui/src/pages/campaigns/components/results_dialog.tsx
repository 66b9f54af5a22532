import { Button, Group, Modal, Stack, Text } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { OutcomeList, type BulkResult } from '../../../components/item_outcome';

/** The outcome of a bulk operation, one line per item; only Amazon-confirmed changes read as done. */
export function ResultsDialog({
  result,
  onClose,
}: {
  result: BulkResult | null;
  onClose: () => void;
}) {
  const { t } = useTranslation('scope');
  return (
    <Modal opened={result !== null} onClose={onClose} title={t('budget.results')} size="lg">
      <Stack gap="md">
        {result?.items && result.items.length > 0 ? (
          <OutcomeList items={result.items} />
        ) : (
          <Text size="sm" c="dimmed">
            {t('budget.noItems')}
          </Text>
        )}
        <Group justify="flex-end">
          <Button onClick={onClose}>{t('budget.close')}</Button>
        </Group>
      </Stack>
    </Modal>
  );
}
