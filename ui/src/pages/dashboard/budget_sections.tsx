import {
  Anchor,
  Button,
  Drawer,
  Group,
  Paper,
  SegmentedControl,
  SimpleGrid,
  Stack,
  Table,
  Text,
  Title,
  Tooltip,
} from '@mantine/core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Chip, MutedText } from '../../components/metric_chip';
import { usePageNavigation } from '../../scope';
import {
  allDeliveryKnown,
  deliveryKnown,
  filterEvidence,
  monitorFigures,
  type EvidenceFilter,
  type MonitorRow,
} from './budget_monitor';
import type { BudgetAccount } from './dashboard_client';
import { budgetMoney, budgetTime, usageText } from './dashboard_formats';

const SYNC_TASKS = '/reports/sp?view=tasks';

/** Coverage, delivery issues, shop data health and the evidence of each campaign's budget. */
export function BudgetSections({
  accounts,
  filtered,
}: {
  accounts: BudgetAccount[];
  filtered: boolean;
}) {
  const figures = monitorFigures(accounts);
  const [open, setOpen] = useState<MonitorRow | null>(null);
  const navigation = usePageNavigation();
  const openCampaign = (row: MonitorRow) =>
    navigation.openInNewTab(
      `/${row.adType}/campaigns/${encodeURIComponent(row.localId)}?adAccountId=${encodeURIComponent(row.accountId)}`,
    );
  return (
    <Stack gap="md">
      <CoverageStrip figures={figures} filtered={filtered} />
      <IssueQueue figures={figures} onDetails={setOpen} />
      <ShopHealth accounts={accounts} onSyncTasks={() => navigation.openInNewTab(SYNC_TASKS)} />
      <EvidenceList rows={figures.rows} onDetails={setOpen} />
      <EvidenceDrawer
        row={open}
        onClose={() => setOpen(null)}
        onOpenCampaign={(row) => openCampaign(row)}
      />
    </Stack>
  );
}

function Figure({ label, value, note }: { label: string; value: string; note: string }) {
  return (
    <Paper withBorder p="xs" data-monitor-figure={label}>
      <Text size="xs" c="dimmed">
        {label}
      </Text>
      <Text fw={700} size="lg">
        {value}
      </Text>
      <Text size="xs" c="dimmed">
        {note}
      </Text>
    </Paper>
  );
}

function CoverageStrip({
  figures,
  filtered,
}: {
  figures: ReturnType<typeof monitorFigures>;
  filtered: boolean;
}) {
  const { t } = useTranslation('dashboard');
  const fresh = figures.freshSnapshots;
  return (
    <SimpleGrid cols={{ base: 2, sm: 4 }} aria-label={t('monitor.coverage')}>
      <Figure
        label={t('monitor.shops')}
        value={String(figures.shops)}
        note={filtered ? t('design.selectedShopScope') : t('design.allAuthorized')}
      />
      <Figure
        label={t('monitor.freshSnapshots')}
        value={fresh ? `${fresh.fresh} / ${fresh.total}` : '—'}
        note={t('monitor.coverageNote')}
      />
      <Figure
        label={t('monitor.needsData')}
        value={String(figures.shopsWithGaps)}
        note={t('monitor.notAlertCount')}
      />
      <Figure
        label={t('monitor.exhausted')}
        value={figures.outOfBudget === null ? '—' : String(figures.outOfBudget)}
        note={t('monitor.deliveryCoverage', { known: figures.known, total: figures.rows.length })}
      />
    </SimpleGrid>
  );
}

function IssueQueue({
  figures,
  onDetails,
}: {
  figures: ReturnType<typeof monitorFigures>;
  onDetails: (row: MonitorRow) => void;
}) {
  const { t } = useTranslation('dashboard');
  return (
    <Paper withBorder p="md">
      <Title order={5}>{t('monitor.issueQueue')}</Title>
      <Text size="xs" c="dimmed" mb="xs">
        {t('monitor.platformConfirmed')}
      </Text>
      <Table aria-label={t('monitor.issueQueue')}>
        <Table.Thead>
          <Table.Tr>
            <Table.Th>{t('monitor.campaign')}</Table.Th>
            <Table.Th>{t('monitor.shop')}</Table.Th>
            <Table.Th>{t('monitor.issue')}</Table.Th>
            <Table.Th>{t('monitor.nextStep')}</Table.Th>
            <Table.Th />
          </Table.Tr>
        </Table.Thead>
        <Table.Tbody>
          {figures.queue.length === 0 && (
            <Table.Tr>
              <Table.Td colSpan={5}>
                <Text size="sm" c="dimmed">
                  {allDeliveryKnown(figures.rows)
                    ? t('monitor.noKnownIssues')
                    : t('monitor.deliveryPending')}
                </Text>
              </Table.Td>
            </Table.Tr>
          )}
          {figures.queue.map((row) => (
            <Table.Tr key={`${row.accountId}:${row.localId}`} data-issue-row={row.deliveryIssue}>
              <Table.Td>{row.campaignName}</Table.Td>
              <Table.Td>{row.shopName}</Table.Td>
              <Table.Td>
                <Chip color="yellow">{t(`monitor.issues.${row.deliveryIssue}`)}</Chip>
              </Table.Td>
              <Table.Td>{t(`monitor.actions.${row.deliveryIssue}`)}</Table.Td>
              <Table.Td>
                <Button size="compact-xs" variant="subtle" onClick={() => onDetails(row)}>
                  {t('monitor.details')}
                </Button>
              </Table.Td>
            </Table.Tr>
          ))}
        </Table.Tbody>
      </Table>
      <Text size="xs" c="dimmed" mt="xs">
        {`${t('monitor.hourly')}：${t('monitor.notConnected')} · ${t('monitor.hourlyNote')}`}
      </Text>
    </Paper>
  );
}

function ShopHealth({
  accounts,
  onSyncTasks,
}: {
  accounts: BudgetAccount[];
  onSyncTasks: () => void;
}) {
  const { t } = useTranslation('dashboard');
  return (
    <Paper withBorder p="md">
      <Group justify="space-between" mb="xs">
        <Title order={5}>{t('monitor.shopHealth')}</Title>
        <Button size="xs" variant="default" onClick={onSyncTasks}>
          {t('monitor.syncTasks')}
        </Button>
      </Group>
      <Table aria-label={t('monitor.shopHealth')}>
        <Table.Thead>
          <Table.Tr>
            <Table.Th>{t('monitor.shop')}</Table.Th>
            <Table.Th>{t('monitor.status')}</Table.Th>
            <Table.Th>{t('monitor.coverage')}</Table.Th>
            <Table.Th>{t('monitor.received')}</Table.Th>
            <Table.Th>{t('monitor.timezone')}</Table.Th>
          </Table.Tr>
        </Table.Thead>
        <Table.Tbody>
          {accounts.map((account) => {
            const status = t(`monitor.statuses.${account.status}`);
            const retry = account.collectionRetry;
            const text = retry
              ? `${status} · ${t(`monitor.retryReasons.${retry.reason}`)} · ${t(
                  'monitor.retryAfter',
                  {
                    time: budgetTime(retry.nextAttemptAt, account.timezone),
                  },
                )}`
              : status;
            return (
              <Table.Tr key={account.accountId} data-shop-row={account.accountId}>
                <Table.Td>{account.shopName}</Table.Td>
                <Table.Td data-cell="status" data-status={account.status}>
                  {account.status === 'available' && !retry ? (
                    <MutedText>{text}</MutedText>
                  ) : (
                    <Chip color="yellow">{text}</Chip>
                  )}
                </Table.Td>
                <Table.Td>
                  {account.coverage ? t('monitor.coverageValue', { ...account.coverage }) : '—'}
                </Table.Td>
                <Table.Td>{budgetTime(account.receivedAt, account.timezone)}</Table.Td>
                <Table.Td>{account.timezone ?? '—'}</Table.Td>
              </Table.Tr>
            );
          })}
        </Table.Tbody>
      </Table>
    </Paper>
  );
}

function EvidenceList({
  rows,
  onDetails,
}: {
  rows: MonitorRow[];
  onDetails: (row: MonitorRow) => void;
}) {
  const { t, i18n } = useTranslation('dashboard');
  const language = i18n.resolvedLanguage ?? i18n.language ?? 'en-US';
  const [filter, setFilter] = useState<EvidenceFilter>('all');
  const shown = filterEvidence(rows, filter);
  return (
    <Paper withBorder p="md">
      <Group justify="space-between" mb="xs">
        <Title order={5}>{t('monitor.budgetEvidence')}</Title>
        <SegmentedControl
          size="xs"
          aria-label={t('monitor.filter')}
          value={filter}
          onChange={(next) => setFilter(next as EvidenceFilter)}
          data={[
            { value: 'all', label: t('monitor.all') },
            { value: 'unknown', label: t('monitor.unknown') },
          ]}
        />
      </Group>
      <Table aria-label={t('monitor.budgetEvidence')}>
        <Table.Thead>
          <Table.Tr>
            <Table.Th>{t('monitor.campaign')}</Table.Th>
            <Table.Th>{t('monitor.shop')}</Table.Th>
            <Table.Th>{t('monitor.budget')}</Table.Th>
            <Table.Th>{t('monitor.usage')}</Table.Th>
            <Table.Th>{t('monitor.evaluated')}</Table.Th>
            <Table.Th>{t('monitor.status')}</Table.Th>
            <Table.Th />
          </Table.Tr>
        </Table.Thead>
        <Table.Tbody>
          {shown.length === 0 && (
            <Table.Tr>
              <Table.Td colSpan={7}>
                <Text size="sm" c="dimmed">
                  {t('monitor.noEvidence')}
                </Text>
              </Table.Td>
            </Table.Tr>
          )}
          {shown.map((row) => (
            <Table.Tr key={`${row.accountId}:${row.localId}`} data-evidence-row={row.localId}>
              <Table.Td>
                <Anchor component="button" size="sm" onClick={() => onDetails(row)}>
                  {row.campaignName}
                </Anchor>
              </Table.Td>
              <Table.Td>{row.shopName}</Table.Td>
              <Table.Td>{budgetMoney(row.budget, row.currency, language)}</Table.Td>
              <Table.Td>{usageText(row.usagePercent)}</Table.Td>
              <Table.Td>{budgetTime(row.evaluatedAt, row.timezone)}</Table.Td>
              <Table.Td>
                {row.freshness === 'fresh' ? (
                  <MutedText>{t('monitor.freshness.fresh')}</MutedText>
                ) : (
                  <Chip color="yellow">{t(`monitor.freshness.${row.freshness}`)}</Chip>
                )}
              </Table.Td>
              <Table.Td>
                <Button size="compact-xs" variant="subtle" onClick={() => onDetails(row)}>
                  {t('monitor.details')}
                </Button>
              </Table.Td>
            </Table.Tr>
          ))}
        </Table.Tbody>
      </Table>
      <Text size="xs" c="dimmed" mt="xs">
        {t('monitor.budgetNote')}
      </Text>
    </Paper>
  );
}

function EvidenceDrawer({
  row,
  onClose,
  onOpenCampaign,
}: {
  row: MonitorRow | null;
  onClose: () => void;
  onOpenCampaign: (row: MonitorRow) => void;
}) {
  const { t, i18n } = useTranslation('dashboard');
  const language = i18n.resolvedLanguage ?? i18n.language ?? 'en-US';
  const known = row ? deliveryKnown(row) : false;
  return (
    <Drawer
      opened={row !== null}
      onClose={onClose}
      position="right"
      title={t('monitor.evidenceTitle')}
    >
      {row && (
        <Stack gap="sm">
          <Text fw={700}>{row.campaignName}</Text>
          {known && <Chip color="yellow">{t(`monitor.issues.${row.deliveryIssue}`)}</Chip>}
          {row.delivery && (
            <Tooltip label={row.delivery.servingStatus}>
              <Text size="sm">
                {`${t('monitor.platformObserved')} ${budgetTime(row.delivery.observedAt, row.timezone)}`}
              </Text>
            </Tooltip>
          )}
          <Text size="sm" c="dimmed">{`${row.shopName} · ${row.adType.toUpperCase()}`}</Text>
          <Table>
            <Table.Tbody>
              <DrawerLine
                label={t('monitor.budget')}
                value={budgetMoney(row.budget, row.currency, language)}
              />
              <DrawerLine label={t('monitor.usage')} value={usageText(row.usagePercent)} />
              <DrawerLine
                label={t('monitor.evaluated')}
                value={budgetTime(row.evaluatedAt, row.timezone)}
              />
              <DrawerLine
                label={t('monitor.received')}
                value={budgetTime(row.receivedAt, row.timezone)}
              />
              <DrawerLine label={t('monitor.timezone')} value={row.timezone ?? '—'} />
            </Table.Tbody>
          </Table>
          <Text size="xs" c="dimmed">
            {t('monitor.budgetNote')}
          </Text>
          <Title order={6}>{t('monitor.nextStep')}</Title>
          {known && <Text size="sm">{t(`monitor.actions.${row.deliveryIssue}`)}</Text>}
          {row.freshness !== 'fresh' ? (
            <Text size="sm">{t('monitor.waitForEvidence')}</Text>
          ) : (
            !known && <Text size="sm">{t('monitor.reviewBeforeAction')}</Text>
          )}
          <Text size="sm" c="dimmed">
            {t('monitor.historyMissing')}
          </Text>
          <Group>
            <Button onClick={() => onOpenCampaign(row)}>{t('monitor.openCampaign')}</Button>
          </Group>
        </Stack>
      )}
    </Drawer>
  );
}

function DrawerLine({ label, value }: { label: string; value: string }) {
  return (
    <Table.Tr>
      <Table.Td>
        <Text size="sm" c="dimmed">
          {label}
        </Text>
      </Table.Td>
      <Table.Td>{value}</Table.Td>
    </Table.Tr>
  );
}
