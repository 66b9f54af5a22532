import { Alert, Group, Loader, Stack, Text } from '@mantine/core';
import { useEffect, useRef, type ComponentType } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation } from 'react-router';
import { isValidDate } from '../../i18n';
import { isBusinessView, ReportsView, useAdsScope, usePageNavigation } from '../../scope';
import { mapSourceAccount } from './account_mapping';
import { SourceContext } from './source_context';

const ACCOUNTS_PAGE = '/ad-accounts';

export interface BusinessPageProps {
  /** The ad overview (dashboard); it reads its dates from the same query. */
  overview: ComponentType;
  /** The ad accounts page. */
  accounts: ComponentType;
}

function text(value: string | number | null | undefined): string {
  return value === null || value === undefined ? '' : String(value);
}

function Waiting({ label }: { label: string }) {
  return (
    <Group gap="xs">
      <Loader size="xs" />
      <Text size="sm">{label}</Text>
    </Group>
  );
}

/** The SP report workbench of the one ad account the source store and marketplace map to. */
function MappedReports({ query }: { query: URLSearchParams }) {
  const { t } = useTranslation('ui');
  const navigation = usePageNavigation();
  const { accounts, isLoadingAccounts, scopeError, scope, setScope } = useAdsScope();
  const mapped = isLoadingAccounts ? null : mapSourceAccount(accounts, query);
  const account = mapped && 'account' in mapped ? mapped.account : null;
  const accountId = text(account?.id);
  const profileId = text(account?.profileId);
  const applied = text(scope.adAccountId) === accountId && text(scope.profileId) === profileId;

  // The scope is set once per mapped account; a scope that refuses it reports an error instead.
  const requested = useRef<string | null>(null);
  useEffect(() => {
    if (account === null || applied || requested.current === `${accountId}|${profileId}`) return;
    requested.current = `${accountId}|${profileId}`;
    setScope({ adAccountId: accountId, profileId });
  }, [account, applied, accountId, profileId, setScope]);

  if (isLoadingAccounts) return <Waiting label={t('checking_source_account_permissions')} />;
  if (mapped === null || 'error' in mapped || scopeError) {
    const message =
      mapped && 'error' in mapped
        ? t(mapped.error)
        : t('account_permission_or_marketplace_validation_failed_ad_data_was_not_loaded');
    return (
      <Alert color="red" role="alert">
        {message}
      </Alert>
    );
  }
  if (!applied) return <Waiting label={t('applying_the_verified_ad_scope')} />;
  const asin = query.get('asin');
  const sku = query.get('sku');
  return (
    <ReportsView
      key={`${accountId}|${asin ?? ''}|${sku ?? ''}`}
      adType="sp"
      asin={asin}
      sku={sku}
      onConnect={() => navigation.openInThisTab(ACCOUNTS_PAGE)}
    />
  );
}

/**
 * Where the sibling business dashboard sends the user: the source context beside the ad
 * overview, the ad accounts, or the SP reports of the mapped account. A view or dates it cannot
 * read block all ad data.
 */
export function BusinessPage({ overview: Overview, accounts: Accounts }: BusinessPageProps) {
  const { t } = useTranslation('ui');
  const { search } = useLocation();
  const query = new URLSearchParams(search);
  const view = query.get('view');
  const datesReadable = ['from', 'to'].every((field) => {
    const value = query.get(field);
    return value === null || isValidDate(value);
  });
  if (!isBusinessView(view) || !datesReadable) {
    return (
      <Stack p="md">
        <Alert color="red" role="alert">
          {t('invalid_business_view_or_dates_ad_data_was_not_loaded')}
        </Alert>
      </Stack>
    );
  }
  return (
    <Stack p="md" gap="md">
      <SourceContext view={view} query={query} />
      {view === 'accounts' ? <Accounts key={search} /> : null}
      {view === 'overview' ? <Overview key={search} /> : null}
      {view === 'reports' ? <MappedReports query={query} /> : null}
    </Stack>
  );
}
