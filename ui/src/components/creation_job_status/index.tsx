import { Badge } from '@mantine/core';
import { useTranslation } from 'react-i18next';

const COLORS: Record<string, string> = {
  succeeded: 'green',
  unknown: 'yellow',
  failed: 'red',
  rejected: 'red',
  running: 'blue',
  queued: 'blue',
  cancelled: 'gray',
};

/** The state of a creation job or of one of its steps, as a chip with the state's label. */
export function JobStatusChip({ status }: { status: string }) {
  const { t } = useTranslation('creation');
  return (
    <Badge color={COLORS[status] ?? 'gray'} variant="light">
      {t(`statusValue.${status}`, { defaultValue: status })}
    </Badge>
  );
}
