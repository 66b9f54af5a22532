import {
  Alert,
  Anchor,
  Badge,
  Button,
  Group,
  Paper,
  SimpleGrid,
  Skeleton,
  Stack,
  Tabs,
  Text,
  Title,
} from '@mantine/core';
import { notifications } from '@mantine/notifications';
import { IconArrowLeft } from '@tabler/icons-react';
import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useParams } from 'react-router';
import { usePermissions } from '../../../auth';
import { LineChart } from '../../../components/line_chart';
import { MetricChip } from '../../../components/metric_chip';
import {
  acosChip,
  formatBudget,
  formatInteger,
  formatMoney,
  formatRatio,
  roasChip,
  UNAVAILABLE,
} from '../../../i18n';
import {
  InsightsPanel,
  OperationLogView,
  ScopeBar,
  SearchTermsView,
  useAdsScope,
  usePageNavigation,
} from '../../../scope';
import { CAMPAIGN_TYPE, isArchived, routeOf, type AdTypeCode } from '../ad_types';
import { setCampaignDelivery } from '../campaigns_client';
import { AdGroupsTab } from './ad_groups_tab';
import { fetchCampaignChart, fetchCampaignDetail, type CampaignDetail } from './detail_client';
import { ratioOf } from './detail_figures';
import { EditCampaignDialog } from './edit_campaign_dialog';
import { PlacementsTab } from './placements_tab';
import { ResourceTab } from './resource_tab';
import { SettingsTab } from './settings_tab';

const MANAGE = 'ads:campaign:manage';

/** The short code of the route: "/sb/…" and "/sd/…", anything else counts as SP. */
export function codeOfPath(pathname: string): AdTypeCode {
  const first = pathname.split('/').filter(Boolean)[0];
  return first === 'sb' || first === 'sd' ? first : 'sp';
}

/** One campaign: header, figures, daily chart and its tabs. */
export default function CampaignDetailPage() {
  const { t } = useTranslation(['campaignDetail', 'ui']);
  const { id = '' } = useParams();
  const { pathname } = useLocation();
  const code = codeOfPath(pathname);
  const ads = useAdsScope();
  const { scope, isScopeReady, scopedQueryKey } = ads;
  const navigation = usePageNavigation();
  const back = () => navigation.openInThisTab(routeOf(code));

  const campaignQuery = useQuery({
    queryKey: scopedQueryKey(['ad-campaign-detail', id]),
    queryFn: () => fetchCampaignDetail(id, scope),
    enabled: id !== '' && isScopeReady,
    retry: false,
  });
  const campaign = campaignQuery.data;
  const chartQuery = useQuery({
    queryKey: scopedQueryKey(['ad-campaign-chart', id]),
    queryFn: () => fetchCampaignChart(id, scope),
    enabled: Boolean(campaign),
    retry: false,
  });

  if (isScopeReady && campaignQuery.isPending && id !== '') {
    return (
      <Stack p="md" gap="md" aria-busy="true">
        <Skeleton h={48} />
        <Skeleton h={120} />
        <Skeleton h={260} />
      </Stack>
    );
  }

  if (!campaign) {
    const message = !isScopeReady
      ? t('empty.selectScope')
      : campaignQuery.isError
        ? t('empty.loadFailed')
        : t('empty.notFound');
    return (
      <Stack p="md" gap="md">
        <Group>
          <Button variant="subtle" leftSection={<IconArrowLeft size={16} />} onClick={back}>
            {t('aria.back')}
          </Button>
        </Group>
        <ScopeBar showReportingFilters />
        <Alert color={campaignQuery.isError ? 'red' : 'yellow'} role="alert">
          <Stack gap="xs" align="flex-start">
            <Text size="sm">{message}</Text>
            {isScopeReady && campaignQuery.isError && (
              <Button size="xs" variant="light" onClick={() => void campaignQuery.refetch()}>
                {t('empty.retry')}
              </Button>
            )}
          </Stack>
        </Alert>
      </Stack>
    );
  }

  const points = chartQuery.isError ? [] : (chartQuery.data ?? []);
  return (
    <Stack p="md" gap="md">
      <CampaignHeader
        campaign={campaign}
        code={code}
        onBack={back}
        reload={() => void campaignQuery.refetch()}
      />
      <ScopeBar showReportingFilters />
      <KeyFigures campaign={campaign} currency={scope.currency} />
      <Paper withBorder p="md">
        <Title order={4} mb="sm">
          {t('chart.title')}
        </Title>
        <LineChart
          data={points}
          xKey="date"
          label={t('chart.title')}
          height={260}
          emptyText={t('chart.empty')}
          series={[
            { key: 'spend', label: t('chart.spend'), color: '#E11D48' },
            { key: 'sales', label: t('chart.sales'), color: '#10b981' },
          ]}
        />
      </Paper>
      <Tabs defaultValue="adGroups" keepMounted={false}>
        <Tabs.List aria-label={`${code}-campaign-detail`}>
          <Tabs.Tab value="adGroups">{t('tabs.adGroups')}</Tabs.Tab>
          <Tabs.Tab value="products">{t('ui:products')}</Tabs.Tab>
          <Tabs.Tab value="targeting">{t('ui:targets')}</Tabs.Tab>
          <Tabs.Tab value="negative">{t('ui:negative_targets')}</Tabs.Tab>
          <Tabs.Tab value="searchTerms">{t('ui:search_terms')}</Tabs.Tab>
          <Tabs.Tab value="placements">{t('tabs.placements')}</Tabs.Tab>
          <Tabs.Tab value="settings">{t('tabs.settings')}</Tabs.Tab>
          <Tabs.Tab value="rules">{t('ui:rules')}</Tabs.Tab>
          <Tabs.Tab value="logs">{t('ui:logs')}</Tabs.Tab>
          <Tabs.Tab value="ai">{t('tabs.ai')}</Tabs.Tab>
        </Tabs.List>
        <Tabs.Panel value="adGroups" pt="md">
          <AdGroupsTab campaignId={campaign.id} code={code} />
        </Tabs.Panel>
        {(['products', 'targeting', 'negative'] as const).map((tab) => (
          <Tabs.Panel key={tab} value={tab} pt="md">
            <ResourceTab campaignId={campaign.id} code={code} tab={tab} />
          </Tabs.Panel>
        ))}
        <Tabs.Panel value="searchTerms" pt="md">
          <SearchTermsView embedded campaignId={campaign.id} campaignType={CAMPAIGN_TYPE[code]} />
        </Tabs.Panel>
        <Tabs.Panel value="placements" pt="md">
          <PlacementsTab campaignId={campaign.id} />
        </Tabs.Panel>
        <Tabs.Panel value="settings" pt="md">
          <SettingsTab campaign={campaign} />
        </Tabs.Panel>
        <Tabs.Panel value="rules" pt="md">
          <ResourceTab campaignId={campaign.id} code={code} tab="rules" />
        </Tabs.Panel>
        <Tabs.Panel value="logs" pt="md">
          <OperationLogView embedded entityKind="campaign" entityId={campaign.id} />
        </Tabs.Panel>
        <Tabs.Panel value="ai" pt="md">
          <InsightsPanel campaignId={String(campaign.id)} campaignName={campaign.campaignName} />
        </Tabs.Panel>
      </Tabs>
    </Stack>
  );
}

function CampaignHeader({
  campaign,
  code,
  onBack,
  reload,
}: {
  campaign: CampaignDetail;
  code: AdTypeCode;
  onBack: () => void;
  reload: () => void;
}) {
  const { t, i18n } = useTranslation('campaignDetail');
  const permissions = usePermissions();
  const canManage = permissions.has(MANAGE);
  const [running, setRunning] = useState(false);
  const [editing, setEditing] = useState(false);
  const archived = isArchived(campaign.status);
  const paused = campaign.status === 'paused';
  const status = campaign.status ?? '';
  const statusText = i18n.exists(`status.${status}`, { ns: 'campaignDetail' })
    ? t(`status.${status}`)
    : status;
  const change = paused ? 'resume' : 'pause';

  const run = async () => {
    setRunning(true);
    try {
      await setCampaignDelivery(campaign.id, change);
      notifications.show({
        color: 'green',
        message: t(change === 'pause' ? 'toast.paused' : 'toast.resumed'),
      });
      reload();
    } catch (error) {
      const message = error instanceof Error ? error.message : '';
      notifications.show({
        color: 'red',
        message: message || t(change === 'pause' ? 'toast.pauseFailed' : 'toast.resumeFailed'),
      });
    } finally {
      setRunning(false);
    }
  };

  return (
    <Stack gap="xs">
      <Group gap="xs">
        <Anchor component="button" aria-label={t('aria.back')} onClick={onBack}>
          <IconArrowLeft size={16} />
        </Anchor>
        <Text size="sm" c="dimmed">
          {code.toUpperCase()} / {t('breadcrumb.campaign')} / {campaign.campaignName}
        </Text>
      </Group>
      <Group justify="space-between" align="flex-start">
        <Stack gap={4}>
          <Group gap="sm">
            <Title order={2}>{campaign.campaignName}</Title>
            {status && (
              <Badge
                variant="light"
                color={status === 'enabled' ? 'green' : status === 'paused' ? 'yellow' : 'gray'}
              >
                {statusText}
              </Badge>
            )}
          </Group>
          <Text size="sm">
            {t('header.budget')}:{' '}
            {campaign.budgetAmount == null
              ? UNAVAILABLE
              : formatBudget(campaign.budgetAmount, campaign.currencyCode)}
          </Text>
        </Stack>
        <Group gap="xs">
          <Button
            variant="default"
            title={t('header.edit')}
            disabled={!canManage || archived}
            onClick={() => setEditing(true)}
          >
            {t('header.edit')}
          </Button>
          <Button
            color={paused ? 'green' : 'orange'}
            disabled={!canManage || (!paused && archived)}
            loading={running}
            onClick={() => void run()}
          >
            {t(paused ? 'header.resume' : 'header.pause')}
          </Button>
        </Group>
      </Group>
      <EditCampaignDialog
        campaign={campaign}
        opened={editing}
        onClose={() => setEditing(false)}
        onSaved={reload}
      />
    </Stack>
  );
}

/** The six figures of the range and the derived line under them. */
export function KeyFigures({
  campaign,
  currency,
}: {
  campaign: CampaignDetail;
  currency: string | null;
}) {
  const { t } = useTranslation('campaignDetail');
  const metrics = campaign.metrics ?? {};
  const cpc = ratioOf(metrics.spend, metrics.clicks);
  const cards: Array<[string, string]> = [
    ['kpi.spend', formatMoney(metrics.spend, currency)],
    ['kpi.sales', formatMoney(metrics.sales, currency)],
    ['kpi.orders', formatInteger(metrics.orders)],
    ['kpi.impressions', formatInteger(metrics.impressions)],
    ['kpi.clicks', formatInteger(metrics.clicks)],
    ['kpi.ctr', formatRatio(metrics.ctr)],
  ];
  return (
    <Stack gap="xs">
      <SimpleGrid cols={{ base: 2, md: 6 }}>
        {cards.map(([key, value]) => (
          <Paper withBorder p="sm" key={key} data-figure={key}>
            <Text size="xs" c="dimmed">
              {t(key)}
            </Text>
            <Text fw={600}>{value}</Text>
          </Paper>
        ))}
      </SimpleGrid>
      <Group gap="lg">
        <Text size="sm" data-figure="kpi.cpc">
          {t('kpi.cpc')}: {cpc === null ? UNAVAILABLE : formatMoney(cpc, currency)}
        </Text>
        <Group gap={4}>
          <Text size="sm">{t('kpi.acos')}:</Text>
          <MetricChip chip={acosChip(metrics.acos)} />
        </Group>
        <Group gap={4}>
          <Text size="sm">{t('kpi.roas')}:</Text>
          <MetricChip chip={roasChip(metrics.roas)} />
        </Group>
      </Group>
    </Stack>
  );
}
