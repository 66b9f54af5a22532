import { Button, Checkbox, Group, Menu, Stack, Table, Text, TextInput } from '@mantine/core';
import { notifications } from '@mantine/notifications';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation } from 'react-router';
import { apiRequest, path } from '../../api';
import { ScopeChangedError, usePageNavigation, useScopeGuard } from '../../scope';
import { AiAnalysisDialog } from './ai_dialog';
import type { CurrencyGroup, FocusEntry } from './currency_groups';
import type { Period } from './dashboard_client';
import {
  chooseColumns,
  FOCUS_COLUMNS,
  focusRow,
  focusTarget,
  INITIAL_FOCUS_COLUMNS,
  routeCodeOf,
  searchFocus,
  type FocusColumn,
} from './focus_rows';

const COLUMN_LABEL: Record<FocusColumn, string> = {
  object: 'design.object',
  evidence: 'design.reason',
  period: 'design.period',
  next: 'design.next',
};

/** Reads the campaign and opens its detail in a new tab; a mismatch or failure is a toast. */
function useOpenFocusCampaign(period: Period) {
  const { t } = useTranslation('dashboard');
  const navigation = usePageNavigation();
  const { search } = useLocation();
  const guard = useScopeGuard();
  return async (entry: FocusEntry) => {
    let target: string | null = null;
    try {
      const campaign = await guard(
        apiRequest<{ campaignType?: unknown; adAccountId?: unknown } | null>(
          path`/ads/campaigns/${entry.campaignId}`,
        ),
      );
      const code = routeCodeOf(campaign?.campaignType);
      if (code && String(campaign?.adAccountId ?? '') === entry.accountId) {
        target = focusTarget(code, entry, search, period);
      }
    } catch (error) {
      if (error instanceof ScopeChangedError) return;
    }
    if (target) navigation.openInNewTab(target);
    else notifications.show({ color: 'red', message: t('design.openFailed') });
  };
}

export function FocusCampaigns({
  group,
  period,
  money,
}: {
  group: CurrencyGroup;
  period: Period;
  money: (value: number | null) => string;
}) {
  const { t, i18n } = useTranslation('dashboard');
  const language = i18n.resolvedLanguage ?? i18n.language ?? 'en-US';
  const [searchText, setSearchText] = useState('');
  const [columns, setColumns] = useState<FocusColumn[]>([...INITIAL_FOCUS_COLUMNS]);
  const open = useOpenFocusCampaign(period);
  const rows = useMemo(
    () => group.focus.map((entry) => focusRow(entry, t, money)),
    [group.focus, t, money],
  );
  const shown = searchFocus(rows, searchText, language);
  // The dialog belongs to the period it was opened in and closes when that changes.
  const periodKey = `${period.from}|${period.to}|${period.attributionWindow}`;
  const [aiOpenedFor, setAiOpenedFor] = useState<string | null>(null);
  const periodText = `${period.from} – ${period.to}`;

  return (
    <Stack gap="xs" data-focus-campaigns>
      <Text fw={600}>{t('design.focusCampaigns')}</Text>
      <Group gap="xs">
        <TextInput
          size="xs"
          placeholder={t('design.search')}
          aria-label={t('design.search')}
          value={searchText}
          onChange={(event) => setSearchText(event.currentTarget.value)}
          w={260}
        />
        <Menu closeOnItemClick={false}>
          <Menu.Target>
            <Button size="xs" variant="default">
              {t('design.columns')}
            </Button>
          </Menu.Target>
          <Menu.Dropdown>
            <Checkbox.Group
              value={columns}
              onChange={(next) => {
                const chosen = chooseColumns(next);
                if (chosen) setColumns(chosen);
              }}
            >
              <Stack gap={6} p="xs">
                {FOCUS_COLUMNS.map((column) => (
                  <Checkbox key={column} value={column} label={t(COLUMN_LABEL[column])} />
                ))}
              </Stack>
            </Checkbox.Group>
          </Menu.Dropdown>
        </Menu>
        <Button size="xs" variant="light" onClick={() => setAiOpenedFor(periodKey)}>
          {t('design.ai')}
        </Button>
      </Group>
      {aiOpenedFor === periodKey && (
        <AiAnalysisDialog
          focus={group.focus}
          currency={group.currency}
          period={period}
          onClose={() => setAiOpenedFor(null)}
        />
      )}
      <Table aria-label={t('design.priority')} striped>
        <Table.Thead>
          <Table.Tr>
            {columns.map((column) => (
              <Table.Th key={column}>{t(COLUMN_LABEL[column])}</Table.Th>
            ))}
          </Table.Tr>
        </Table.Thead>
        <Table.Tbody>
          {shown.length === 0 && (
            <Table.Tr>
              <Table.Td colSpan={columns.length}>
                <Text size="sm" c="dimmed">
                  {searchText.trim() !== '' ? t('design.noMatches') : t('design.noPriorities')}
                </Text>
              </Table.Td>
            </Table.Tr>
          )}
          {shown.map((row) => (
            <Table.Tr key={row.id} data-focus-row={row.id}>
              {columns.map((column) => (
                <Table.Td key={column}>
                  {column === 'object' && row.object}
                  {column === 'evidence' && row.evidence}
                  {column === 'period' && periodText}
                  {column === 'next' && (
                    <Button size="compact-xs" variant="light" onClick={() => void open(row.entry)}>
                      {t('design.details')}
                    </Button>
                  )}
                </Table.Td>
              ))}
            </Table.Tr>
          ))}
        </Table.Tbody>
      </Table>
      <Group justify="space-between">
        <Text size="xs" c="dimmed">
          {t('design.rows', { count: shown.length })}
        </Text>
        <Text size="xs" c="dimmed">
          {t('design.coverageUnknown')}
        </Text>
      </Group>
      <Text size="xs" c="dimmed">
        {t('design.candidateNote')}
      </Text>
    </Stack>
  );
}
