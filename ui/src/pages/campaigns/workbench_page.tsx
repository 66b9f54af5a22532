import {
  Alert,
  Button,
  Center,
  Group,
  Loader,
  Paper,
  Stack,
  Tabs,
  Text,
  Title,
} from '@mantine/core';
import { useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useSearchParams } from 'react-router';
import {
  SbCreativeView,
  ScopeBar,
  SearchTermsView,
  useAdsScope,
  usePageNavigation,
} from '../../scope';
import { AD_TYPE_CODES, CAMPAIGN_TYPE, routeOf, type AdTypeCode } from './ad_types';
import { AdGroupTable } from './components/ad_group_table';
import { CampaignTable } from './components/campaign_table';
import { KeywordTable, NegativeKeywordTable } from './components/keyword_tables';
import { ProductAdTable } from './components/product_ad_table';
import { TargetTable } from './components/target_tables';
import { CreationLauncher } from './components/creation_launcher';
import { selectedView, shownViews, type ViewKey, type WorkbenchView } from './workbench_views';

const ACCOUNTS_PAGE = '/ad-accounts';

/** What a view (or one of its inner tabs) shows; null keeps it out of the tab list. */
function contentOf(code: AdTypeCode, view: ViewKey, inner?: string): ReactNode {
  switch (view) {
    case 'campaigns':
      return <CampaignTable code={code} />;
    case 'adgroups':
      return <AdGroupTable code={code} />;
    case 'products':
      return <ProductAdTable code={code} />;
    case 'targeting':
      if (inner === 'keywords') return <KeywordTable code={code} />;
      if (inner === 'products' || inner === 'targets')
        return <TargetTable code={code} kind="positive" />;
      if (inner === 'negative') return <TargetTable code={code} kind="negative" />;
      return null;
    case 'creatives':
      if (inner === 'ads') return <ProductAdTable code={code} />;
      return inner === 'creatives' ? <SbCreativeView embedded /> : null;
    case 'negative':
      if (inner === 'keywords') return <NegativeKeywordTable code={code} level="adGroup" />;
      if (inner === 'products') return <TargetTable code={code} kind="negative" />;
      if (inner === 'campaign-keywords')
        return <NegativeKeywordTable code={code} level="campaign" />;
      if (inner === 'campaign-products') return <TargetTable code={code} kind="campaignNegative" />;
      return null;
    case 'search-terms':
      return <SearchTermsView embedded campaignType={CAMPAIGN_TYPE[code]} />;
    default:
      return null;
  }
}

/** One campaign workbench: the campaigns of an ad type and, in further views, their children. */
export function WorkbenchPage({ code }: { code: AdTypeCode }) {
  const { t } = useTranslation(['workbench', 'campaign', 'ui']);
  const scope = useAdsScope();
  const navigation = usePageNavigation();
  const openAccounts = () => navigation.openInThisTab(ACCOUNTS_PAGE);

  return (
    <Stack p="md" gap="md">
      <Group justify="space-between" align="flex-end">
        <div>
          <Text size="xs" c="dimmed" tt="uppercase" fw={600}>
            {t('workbench:management')}
          </Text>
          <Title order={2}>{t(`workbench:types.${code}`)}</Title>
        </div>
        <CreationLauncher code={code} />
      </Group>
      <ScopeBar onConnect={openAccounts} />
      <Tabs
        value={code}
        onChange={(next) => {
          if (next && next !== code) navigation.openInThisTab(routeOf(next as AdTypeCode));
        }}
      >
        <Tabs.List aria-label={t('workbench:type')}>
          {AD_TYPE_CODES.map((type) => (
            <Tabs.Tab key={type} value={type}>
              {type.toUpperCase()}
            </Tabs.Tab>
          ))}
        </Tabs.List>
      </Tabs>
      {scope.scopeError ? (
        <Alert color="red" variant="light">
          {t('workbench:invalidScope')}
        </Alert>
      ) : scope.isLoadingAccounts ? (
        <Center p="xl">
          <Loader size="sm" />
        </Center>
      ) : !scope.isScopeReady ? (
        <Paper withBorder p="xl">
          <Stack align="center" gap="md">
            <Title order={4}>
              {scope.hasAccounts ? t('workbench:chooseAccount') : t('workbench:connectAccount')}
            </Title>
            {!scope.hasAccounts && (
              <Button onClick={openAccounts}>{t('workbench:connectAccount')}</Button>
            )}
          </Stack>
        </Paper>
      ) : (
        <WorkbenchViews code={code} />
      )}
    </Stack>
  );
}

function WorkbenchViews({ code }: { code: AdTypeCode }) {
  const { t } = useTranslation(['workbench', 'campaign', 'ui']);
  const [params, setParams] = useSearchParams();
  const views = shownViews(code, (view, inner) => contentOf(code, view, inner) !== null);
  const current = selectedView(views, params.get('view'));
  return (
    <Tabs
      value={current.key}
      onChange={(next) => {
        if (!next) return;
        setParams((query) => {
          query.set('view', next);
          return query;
        });
      }}
      keepMounted={false}
    >
      <Tabs.List aria-label={t('workbench:entities')}>
        {views.map((view) => (
          <Tabs.Tab key={view.key} value={view.key}>
            {t(`campaign:${view.labelKey}`)}
          </Tabs.Tab>
        ))}
      </Tabs.List>
      {views.map((view) => (
        <Tabs.Panel key={view.key} value={view.key} pt="md">
          <ViewBody code={code} view={view} />
        </Tabs.Panel>
      ))}
    </Tabs>
  );
}

function ViewBody({ code, view }: { code: AdTypeCode; view: WorkbenchView }) {
  const { t } = useTranslation(['campaign', 'ui']);
  const [inner, setInner] = useState(view.inner?.[0]?.key ?? '');
  if (!view.inner) return contentOf(code, view.key);
  return (
    <Tabs value={inner} onChange={(next) => next && setInner(next)} keepMounted={false}>
      <Tabs.List aria-label={t('ui:entity_scope')}>
        {view.inner.map((tab) => (
          <Tabs.Tab key={tab.key} value={tab.key}>
            {t(`campaign:${tab.labelKey}`)}
          </Tabs.Tab>
        ))}
      </Tabs.List>
      {view.inner.map((tab) => (
        <Tabs.Panel key={tab.key} value={tab.key} pt="md">
          {contentOf(code, view.key, tab.key)}
        </Tabs.Panel>
      ))}
    </Tabs>
  );
}

export const SpWorkbenchPage = () => <WorkbenchPage code="sp" />;
export const SbWorkbenchPage = () => <WorkbenchPage code="sb" />;
export const SdWorkbenchPage = () => <WorkbenchPage code="sd" />;
