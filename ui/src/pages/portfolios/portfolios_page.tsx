import { Alert, Button, Group, NativeSelect, Stack, Tabs, Text, Title } from '@mantine/core';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useLayoutEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { errorText } from '../../api';
import { usePermissions } from '../../auth';
import { LoadFailed } from '../../components/load_failed';
import { ScopeBar, useAdsScope, usePageNavigation } from '../../scope';
import { CampaignsTable } from './campaigns_table';
import { MoveDialog } from './move_dialog';
import { MoveResults } from './move_results';
import { PortfolioDialog, type DialogFailure } from './portfolio_dialog';
import {
  formOf,
  freshSubmissionId,
  nextSubmissionId,
  portfolioRequest,
  submittedFields,
  type SubmissionId,
} from './portfolio_rules';
import {
  fetchPortfolioCampaigns,
  fetchPortfolios,
  moveCampaigns,
  savePortfolio,
  type MoveResultItem,
  type Portfolio,
  type PortfolioCampaign,
  type PortfolioForm,
  type PortfolioRequest,
} from './portfolios_client';
import { PortfoliosTable } from './portfolios_table';

const ACCOUNTS_PAGE = '/ad-accounts';
const MANAGE_PORTFOLIOS = 'ads:portfolio:manage';
const MANAGE_CAMPAIGNS = 'ads:campaign:manage';
const ALL = '__all';
const UNASSIGNED = '__unassigned';

type Tab = 'portfolios' | 'campaigns';

/** The portfolios of the scope's account, their campaigns, and moves between them. */
export default function PortfoliosPage() {
  const { t } = useTranslation('portfolio');
  const { scope, scopedQueryKey, isScopeReady } = useAdsScope();
  const navigation = usePageNavigation();
  const permissions = usePermissions();
  const canManage = permissions.has(MANAGE_PORTFOLIOS);
  const canMove = canManage && permissions.has(MANAGE_CAMPAIGNS);
  const queryClient = useQueryClient();
  const accountId = scope.adAccountId;
  const ready = isScopeReady && accountId !== null;

  const portfolios = useQuery({
    queryKey: scopedQueryKey('live-portfolios'),
    queryFn: () => fetchPortfolios(accountId ?? ''),
    enabled: ready,
  });
  const campaigns = useQuery({
    queryKey: scopedQueryKey('portfolio-campaigns'),
    queryFn: () => fetchPortfolioCampaigns(accountId ?? ''),
    enabled: ready,
  });
  // Never retried: an outcome that was not confirmed is reconciled by the user first.
  const save = useMutation({
    mutationFn: ({ id, request }: { id: string | null; request: PortfolioRequest }) =>
      savePortfolio(id, request),
    retry: false,
  });
  const move = useMutation({ mutationFn: moveCampaigns, retry: false });

  const [tab, setTab] = useState<Tab>('portfolios');
  const [filter, setFilter] = useState(ALL);
  const [selected, setSelected] = useState<Set<string>>(() => new Set());
  const [message, setMessage] = useState<string | null>(null);
  const [results, setResults] = useState<MoveResultItem[] | null>(null);
  const [editing, setEditing] = useState<{ portfolio: Portfolio | null } | null>(null);
  const [moving, setMoving] = useState<PortfolioCampaign[] | null>(null);
  const [failure, setFailure] = useState<DialogFailure | null>(null);
  const submission = useRef<SubmissionId>(freshSubmissionId());

  // Another account is another set of portfolios: everything chosen for the last one goes.
  const [shownAccount, setShownAccount] = useState(accountId);
  if (shownAccount !== accountId) {
    setShownAccount(accountId);
    setFilter(ALL);
    setSelected(new Set());
    setMessage(null);
    setResults(null);
    setEditing(null);
    setMoving(null);
    setFailure(null);
  }
  // Answers are kept only while the account they were sent for is still the shown one. Set in the
  // commit that shows the new account: a passive effect runs later, and an answer arriving in
  // between was taken as one for the new account.
  const currentAccount = useRef(accountId);
  useLayoutEffect(() => {
    currentAccount.current = accountId;
    return () => {
      currentAccount.current = null;
    };
  }, [accountId]);

  const reload = () => {
    void queryClient.invalidateQueries({ queryKey: scopedQueryKey('live-portfolios') });
    void queryClient.invalidateQueries({ queryKey: scopedQueryKey('portfolio-campaigns') });
  };

  const fail = (error: unknown) => {
    const text = `${t('workbench.unknown')} ${errorText(error)}`;
    setMessage(text);
    setFailure((last) => ({ message: text, attempt: (last?.attempt ?? 0) + 1 }));
  };

  const openEditor = (portfolio: Portfolio | null) => {
    submission.current = freshSubmissionId();
    setEditing({ portfolio });
    setFailure(null);
    setMessage(null);
  };

  const submitPortfolio = (form: PortfolioForm) => {
    if (!editing || accountId === null) return;
    const sentFor = accountId;
    const portfolio = editing.portfolio;
    submission.current = nextSubmissionId(submission.current, submittedFields(form));
    const request = portfolioRequest(
      form,
      sentFor,
      submission.current.requestId,
      portfolio?.expectedVersion ?? null,
    );
    save.mutate(
      { id: portfolio?.id ?? null, request },
      {
        onSuccess: () => {
          if (currentAccount.current !== sentFor) return;
          setEditing(null);
          setFailure(null);
          setMessage(t('workbench.saved'));
          void queryClient.invalidateQueries({ queryKey: scopedQueryKey('live-portfolios') });
        },
        onError: (error) => {
          if (currentAccount.current !== sentFor) return;
          fail(error);
        },
      },
    );
  };

  const openMove = (chosen: PortfolioCampaign[]) => {
    submission.current = freshSubmissionId();
    setMoving(chosen);
    setFailure(null);
    setMessage(null);
  };

  const submitMove = (destination: string | null) => {
    if (!moving || accountId === null) return;
    const sentFor = accountId;
    const items = moving.map((campaign) => ({
      type: campaign.type,
      campaignId: campaign.campaignId,
      expectedPortfolioId: campaign.portfolioId ?? null,
    }));
    submission.current = nextSubmissionId(submission.current, { destination, items });
    move.mutate(
      {
        accountId: sentFor,
        confirmed: true,
        requestId: submission.current.requestId,
        portfolioId: destination,
        items,
      },
      {
        onSuccess: (answer) => {
          if (currentAccount.current !== sentFor) return;
          setResults(answer);
          setMoving(null);
          setFailure(null);
          setSelected(new Set());
          reload();
        },
        onError: (error) => {
          if (currentAccount.current !== sentFor) return;
          fail(error);
        },
      },
    );
  };

  const campaignRows = campaigns.data?.items ?? [];
  const listingErrors = campaigns.data?.errors ?? [];
  const counts =
    campaigns.isSuccess && listingErrors.length === 0
      ? campaignRows.reduce((map, campaign) => {
          if (campaign.portfolioId)
            map.set(campaign.portfolioId, (map.get(campaign.portfolioId) ?? 0) + 1);
          return map;
        }, new Map<string, number>())
      : null;
  const shownRows = campaignRows.filter((campaign) =>
    filter === ALL
      ? true
      : filter === UNASSIGNED
        ? !campaign.portfolioId
        : campaign.portfolioId === filter,
  );
  const chosen = campaignRows.filter((campaign) => selected.has(campaign.id));
  const portfolioList = portfolios.data ?? [];

  return (
    <Stack p="md" gap="md">
      <Group justify="space-between">
        <Title order={3}>{t('workbench.title')}</Title>
        <Group gap="xs">
          <Button variant="default" disabled={!ready} onClick={reload}>
            {t('workbench.refresh')}
          </Button>
          <Button disabled={!ready || !canManage} onClick={() => openEditor(null)}>
            {t('workbench.create')}
          </Button>
        </Group>
      </Group>
      <ScopeBar onConnect={() => navigation.openInThisTab(ACCOUNTS_PAGE)} />
      {!ready ? (
        <Text size="sm" c="dimmed">
          {t('workbench.chooseAccount')}
        </Text>
      ) : (
        <Tabs
          value={tab}
          onChange={(value) => setTab(value === 'campaigns' ? 'campaigns' : 'portfolios')}
        >
          <Tabs.List aria-label={t('workbench.title')}>
            <Tabs.Tab value="portfolios">{t('workbench.portfolios')}</Tabs.Tab>
            <Tabs.Tab value="campaigns">{t('workbench.campaigns')}</Tabs.Tab>
          </Tabs.List>
          <Stack gap="sm" pt="sm">
            <Text size="sm" c="dimmed">
              {t('workbench.note')}
            </Text>
            {message && (
              <Text size="sm" role="status">
                {message}
              </Text>
            )}
            <Tabs.Panel value="portfolios">
              {portfolios.isError ? (
                <LoadFailed
                  message={`${t('workbench.loadFailed')} ${errorText(portfolios.error)}`}
                  retryLabel={t('workbench.retry')}
                  onRetry={() => void portfolios.refetch()}
                />
              ) : (
                <PortfoliosTable
                  portfolios={portfolioList}
                  loading={portfolios.isPending}
                  counts={counts}
                  currency={scope.currency}
                  canEdit={canManage}
                  onOpen={(portfolio) => {
                    setFilter(portfolio.portfolioId ?? portfolio.id);
                    setTab('campaigns');
                    setSelected(new Set());
                  }}
                  onEdit={openEditor}
                />
              )}
            </Tabs.Panel>
            <Tabs.Panel value="campaigns">
              <Stack gap="sm">
                <Group align="flex-end">
                  <NativeSelect
                    label={t('workbench.portfolio')}
                    value={filter}
                    data={[
                      { value: ALL, label: t('workbench.all') },
                      { value: UNASSIGNED, label: t('workbench.unassigned') },
                      ...portfolioList.map((portfolio) => ({
                        value: portfolio.id,
                        label: portfolio.portfolioName || portfolio.id,
                      })),
                    ]}
                    onChange={(event) => {
                      setFilter(event.currentTarget.value);
                      setSelected(new Set());
                    }}
                  />
                  <Button
                    disabled={chosen.length === 0 || !canMove}
                    onClick={() => openMove(chosen)}
                  >
                    {`${t('workbench.move')} (${chosen.length})`}
                  </Button>
                </Group>
                {campaigns.isError ? (
                  <LoadFailed
                    message={`${t('workbench.loadFailed')} ${errorText(campaigns.error)}`}
                    retryLabel={t('workbench.retry')}
                    onRetry={() => void campaigns.refetch()}
                  />
                ) : (
                  <>
                    {listingErrors.map((error) => (
                      <Alert key={error.type} color="yellow" variant="light">
                        {`${error.type.toUpperCase()}: ${t('workbench.partial')} ${error.message ?? ''}`.trim()}
                      </Alert>
                    ))}
                    {!campaigns.isPending && (
                      <CampaignsTable
                        rows={shownRows}
                        portfolios={portfolioList}
                        selected={selected}
                        onSelect={setSelected}
                      />
                    )}
                  </>
                )}
                {results && <MoveResults items={results} campaigns={campaignRows} />}
              </Stack>
            </Tabs.Panel>
          </Stack>
        </Tabs>
      )}
      {editing && (
        <PortfolioDialog
          editing={editing.portfolio !== null}
          initial={formOf(editing.portfolio)}
          currency={scope.currency ?? ''}
          busy={save.isPending}
          failure={failure}
          onSubmit={submitPortfolio}
          onCancel={() => {
            setEditing(null);
            setFailure(null);
          }}
        />
      )}
      {moving && (
        <MoveDialog
          count={moving.length}
          portfolios={portfolioList}
          busy={move.isPending}
          failure={failure}
          onSubmit={submitMove}
          onCancel={() => {
            setMoving(null);
            setFailure(null);
          }}
        />
      )}
    </Stack>
  );
}
