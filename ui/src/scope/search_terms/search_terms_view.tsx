import {
  Alert,
  Button,
  Center,
  Checkbox,
  Group,
  Loader,
  Select,
  Stack,
  Table,
  Tabs,
  Text,
  TextInput,
  Title,
} from '@mantine/core';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { errorMessage } from '../../components/resource_table/error_message';
import { figureValue, formatInteger, formatMoney, formatRatio, UNAVAILABLE } from '../../i18n';
import { useAdsScope } from '../ads_scope_context';
import { ScopeBar } from '../scope_bar';
import { HarvestDialog, initialDialog, type HarvestDialogState } from './harvest_dialog';
import {
  CANDIDATE_TABS,
  harvestDefaults,
  harvestRequest,
  harvestTerms,
  rowKey,
  visibleRows,
  type CandidateTab,
  type HarvestMode,
} from './harvest_rules';
import {
  fetchSearchCampaigns,
  fetchSearchTerms,
  harvestSearchTerm,
  type SearchTermRow,
} from './search_terms_client';

export interface SearchTermsViewProps {
  /** Inside another page: no heading and no scope bar. */
  embedded?: boolean;
  /** Restricts the source to this campaign and hides the source choice. */
  campaignId?: string | null;
  /** Restricts sources and destinations to this ad type ("sponsoredProducts", ...). */
  campaignType?: string | null;
  /** Where the scope bar's connect action leads (pages pass their navigation). */
  onConnect?: () => void;
}

const DEFAULT_BID = '0.50';

/**
 * The customer search terms of the scope, and their harvest into keywords and negatives. A new
 * scope or restricting campaign starts afresh: selection, dialog and any running submission go.
 */
export function SearchTermsView(props: SearchTermsViewProps) {
  const { scopeKey } = useAdsScope();
  return <SearchTermsBody key={`${scopeKey}|${props.campaignId ?? ''}`} {...props} />;
}

function SearchTermsBody({
  embedded = false,
  campaignId = null,
  campaignType = null,
  onConnect,
}: SearchTermsViewProps) {
  const { t } = useTranslation('ui');
  const { scope, scopedQueryKey, isScopeReady, canManage } = useAdsScope();
  const queryClient = useQueryClient();
  const [tab, setTab] = useState<CandidateTab>('all');
  const [filter, setFilter] = useState('');
  const [source, setSource] = useState<string | null>(campaignId);
  const [selected, setSelected] = useState<Set<string>>(new Set());
  const [dialog, setDialog] = useState<HarvestDialogState | null>(null);
  const lastBid = useRef(DEFAULT_BID);
  // Bumped whenever a running submission must be abandoned.
  const run = useRef(0);

  // Answers that arrive after the view went away are discarded, and the remaining terms not sent.
  useEffect(
    () => () => {
      run.current += 1;
    },
    [],
  );

  const campaigns = useQuery({
    queryKey: scopedQueryKey(['search-campaigns', campaignType ?? '']),
    queryFn: () => fetchSearchCampaigns(scope.adAccountId, campaignType),
    enabled: isScopeReady,
  });
  const report = useQuery({
    queryKey: scopedQueryKey(['search-terms', source ?? '']),
    queryFn: () => fetchSearchTerms(scope, source),
    enabled: isScopeReady,
  });

  const campaignList = useMemo(() => campaigns.data ?? [], [campaigns.data]);
  const names = useMemo(
    () => new Map(campaignList.map((c) => [c.id, c.campaignName || c.id])),
    [campaignList],
  );
  const allowed = useMemo(
    () => (campaignType ? new Set(campaignList.map((c) => c.id)) : null),
    [campaignType, campaignList],
  );
  const rows = useMemo(
    () => visibleRows(report.data ?? [], tab, filter, allowed),
    [report.data, tab, filter, allowed],
  );
  const clearSelection = () => setSelected(new Set());
  const money = (value: SearchTermRow['spend']) =>
    scope.currency
      ? formatMoney(value, scope.currency)
      : `${figureValue(value) ?? UNAVAILABLE} · ${UNAVAILABLE}`;

  const open = (mode: HarvestMode, chosen: SearchTermRow[]) =>
    setDialog(initialDialog(mode, chosen, harvestDefaults(chosen), lastBid.current));
  const selectedRows = (report.data ?? []).filter((row) => selected.has(rowKey(row)));

  const submit = async () => {
    if (!dialog || dialog.submitting) return;
    const mine = ++run.current;
    const choice = dialog;
    const destination = campaignList.find((c) => c.id === choice.campaignId);
    lastBid.current = choice.bid;
    const results: Record<string, string> = {};
    setDialog({ ...choice, submitting: true, results: null });
    for (const term of harvestTerms(choice.rows)) {
      try {
        const created = await harvestSearchTerm(
          harvestRequest(term, choice, destination?.campaignType),
        );
        results[term] = created ? t('succeeded') : t('already_exists_skipped');
      } catch (error) {
        results[term] = t('action_failed', { error: errorMessage(error) });
      }
      if (run.current !== mine) return;
      setDialog((now) => (now ? { ...now, results: { ...results } } : now));
    }
    setDialog((now) => (now ? { ...now, submitting: false, ticked: false } : now));
    clearSelection();
    void queryClient.invalidateQueries({ queryKey: ['ads'] });
  };

  const close = () => {
    if (dialog?.submitting) return;
    setDialog(null);
  };
  const allShown = rows.length > 0 && rows.every((row) => selected.has(rowKey(row)));
  const retry = () => {
    void campaigns.refetch();
    void report.refetch();
  };

  return (
    <Stack gap="md">
      {!embedded && (
        <>
          <Title order={2}>{t('search_term_optimization')}</Title>
          <ScopeBar onConnect={onConnect} />
        </>
      )}
      <Tabs
        value={tab}
        onChange={(value) => {
          setTab((value as CandidateTab | null) ?? 'all');
          clearSelection();
        }}
      >
        <Tabs.List aria-label={t('search_term_candidates')}>
          {CANDIDATE_TABS.map((entry) => (
            <Tabs.Tab key={entry.key} value={entry.key}>
              {t(entry.labelKey)}
            </Tabs.Tab>
          ))}
        </Tabs.List>
      </Tabs>
      <Group gap="sm">
        <TextInput
          aria-label={t('search_terms')}
          placeholder={t('search_terms')}
          value={filter}
          onChange={(event) => {
            setFilter(event.currentTarget.value);
            clearSelection();
          }}
          w={240}
        />
        {!campaignId && (
          <Select
            aria-label={t('source_campaign')}
            placeholder={t('all_source_campaigns')}
            data={campaignList.map((c) => ({ value: c.id, label: c.campaignName || c.id }))}
            value={source}
            onChange={(value) => {
              setSource(value);
              clearSelection();
            }}
            searchable
            clearable
            w={260}
          />
        )}
        <Button variant="default" onClick={() => void report.refetch()} disabled={!isScopeReady}>
          {t('refresh')}
        </Button>
        {selected.size > 0 && (
          <>
            <Text size="sm">
              {t('selected_from_loaded_results')}
              {selected.size}
              {t('items')}
            </Text>
            <Button disabled={!canManage} onClick={() => open('positive', selectedRows)}>
              {t('add_as_target')}
            </Button>
            <Button disabled={!canManage} onClick={() => open('negative', selectedRows)}>
              {t('add_as_negative')}
            </Button>
            <Button variant="subtle" onClick={clearSelection}>
              {t('clear')}
            </Button>
          </>
        )}
      </Group>
      {!isScopeReady ? (
        <Text c="dimmed">{t('select_an_ad_account_and_marketplace')}</Text>
      ) : report.isError || campaigns.isError ? (
        <Alert color="red" role="alert">
          <Group gap="sm">
            <Text size="sm">{t('could_not_load_search_terms')}</Text>
            <Button size="compact-sm" variant="default" onClick={retry}>
              {t('retry')}
            </Button>
          </Group>
        </Alert>
      ) : report.isPending ? (
        <Center p="lg">
          <Loader size="sm" />
        </Center>
      ) : rows.length === 0 ? (
        <Text c="dimmed">{t('no_search_term_reports_in_this_scope')}</Text>
      ) : (
        <Table aria-label={t('search_term_candidates')} striped>
          <Table.Thead>
            <Table.Tr>
              <Table.Th>
                <Checkbox
                  aria-label={t('select_all_shown')}
                  checked={allShown}
                  onChange={() =>
                    setSelected(allShown ? new Set() : new Set(rows.map((row) => rowKey(row))))
                  }
                />
              </Table.Th>
              <Table.Th>{t('search_terms')}</Table.Th>
              <Table.Th>{t('source_campaign_ad_group')}</Table.Th>
              <Table.Th>{t('clicks')}</Table.Th>
              <Table.Th>{t('spend')}</Table.Th>
              <Table.Th>{t('orders')}</Table.Th>
              <Table.Th>ACOS</Table.Th>
              <Table.Th>{t('actions')}</Table.Th>
            </Table.Tr>
          </Table.Thead>
          <Table.Tbody>
            {rows.map((row) => {
              const key = rowKey(row);
              return (
                <Table.Tr key={key}>
                  <Table.Td>
                    <Checkbox
                      aria-label={row.searchTerm}
                      checked={selected.has(key)}
                      onChange={() =>
                        setSelected((now) => {
                          const next = new Set(now);
                          if (next.has(key)) next.delete(key);
                          else next.add(key);
                          return next;
                        })
                      }
                    />
                  </Table.Td>
                  <Table.Td>{row.searchTerm}</Table.Td>
                  <Table.Td>
                    <Text size="sm">
                      {(row.campaignId && names.get(row.campaignId)) ||
                        row.campaignId ||
                        t('unknown_source')}
                    </Text>
                    <Text size="xs" c="dimmed">
                      {row.adGroupId || t('unknown_ad_group')}
                    </Text>
                  </Table.Td>
                  <Table.Td>{formatInteger(row.clicks)}</Table.Td>
                  <Table.Td>{money(row.spend)}</Table.Td>
                  <Table.Td>{formatInteger(row.orders)}</Table.Td>
                  <Table.Td>{formatRatio(row.acos)}</Table.Td>
                  <Table.Td>
                    <Group gap={4} wrap="nowrap">
                      <Button
                        size="compact-xs"
                        variant="light"
                        disabled={!canManage}
                        onClick={() => open('positive', [row])}
                      >
                        {t('add_as_target')}
                      </Button>
                      <Button
                        size="compact-xs"
                        variant="light"
                        disabled={!canManage}
                        onClick={() => open('negative', [row])}
                      >
                        {t('add_as_negative')}
                      </Button>
                    </Group>
                  </Table.Td>
                </Table.Tr>
              );
            })}
          </Table.Tbody>
        </Table>
      )}
      <Text size="xs" c="dimmed">
        {t('grouped_by_source_campaign_and_ad_group_up_to_500_records_candidates_require_review_a')}
      </Text>
      {dialog && (
        <HarvestDialog
          state={dialog}
          campaigns={campaignList}
          onChange={(patch) => setDialog((now) => (now ? { ...now, ...patch } : now))}
          onSubmit={() => void submit()}
          onClose={close}
        />
      )}
    </Stack>
  );
}
