import { Badge, Group, Text, Tooltip } from '@mantine/core';
import { useQuery } from '@tanstack/react-query';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { formatDateTime } from '../../i18n';
import type { AdAccount } from '../../scope';
import { listReportTasks, REPORT_STATUS_KEY } from './accounts_client';
import { reportStateOf } from './shop_rows';

const TASKS_FRESH_MS = 60_000;

function Boundary({ children }: { children: ReactNode }) {
  const { t } = useTranslation('accounts');
  return (
    <Tooltip label={t('reportState.boundary')} multiline w={320} withArrow>
      <div>{children}</div>
    </Tooltip>
  );
}

/** The two report cells of an account's row: the latest task's state and the last import. */
export function useReportStateCells(account: AdAccount | null, canReadReports: boolean) {
  const { t } = useTranslation('accounts');
  const tasks = useQuery({
    queryKey: [REPORT_STATUS_KEY, account ? String(account.id) : ''],
    queryFn: () => listReportTasks(account!.id),
    enabled: account !== null && canReadReports,
    staleTime: TASKS_FRESH_MS,
    retry: false,
  });
  if (!account) return { status: <Text c="dimmed">—</Text>, time: <Text c="dimmed">—</Text> };
  let status: ReactNode;
  let time: ReactNode = '—';
  if (!canReadReports) {
    status = <Text size="sm">{t('reportState.noPermission')}</Text>;
  } else if (tasks.isPending) {
    status = (
      <Text size="sm" aria-label={t('reportState.loading')}>
        …
      </Text>
    );
  } else if (tasks.isError) {
    status = <Text size="sm">{t('reportState.unavailable')}</Text>;
  } else {
    const state = reportStateOf(tasks.data);
    status = (
      <Group gap={4}>
        <Text size="sm" c={state.state === 'failed' ? 'red' : undefined}>
          {t(`reportState.${state.state}`)}
        </Text>
        {state.queueUnavailable && (
          <Badge color="orange" variant="light" size="sm">
            {t('reportState.queueUnavailable')}
          </Badge>
        )}
      </Group>
    );
    if (state.lastImport !== null)
      time = formatDateTime(state.lastImport, { timeZone: account.timezone || 'UTC' });
  }
  return {
    status: <Boundary>{status}</Boundary>,
    time: (
      <Boundary>
        <Text size="sm">{time}</Text>
      </Boundary>
    ),
  };
}
