import { Alert, List, Text } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { BUSINESS_CONTEXT_FIELDS, type BusinessContextField, type BusinessView } from '../../scope';

const FIELD_LABELS: Record<BusinessContextField, string> = {
  shopId: 'store',
  marketplace: 'marketplace',
  marketplaceId: 'marketplace_id',
  asin: 'asin',
  sku: 'sku',
  from: 'start',
  to: 'end',
  timezone: 'time_zone',
  dateBasis: 'date_basis',
  currency: 'source_currency',
};

const VIEW_EXPLANATIONS: Record<BusinessView, string> = {
  accounts: 'this_is_enterprise_ad_account_management_the_source_store_marketplace_product_dates_a',
  reports: 'maps_the_source_store_and_marketplace_to_active_ad_accounts_you_can_access_asin_sku_l',
  overview: 'shows_ad_totals_for_all_authorized_accounts_you_can_access_using_the_selected_dates_s',
};

/** Where the business dashboard sent the user from, and what of it this view applies. */
export function SourceContext({ view, query }: { view: BusinessView; query: URLSearchParams }) {
  const { t } = useTranslation('ui');
  const present = BUSINESS_CONTEXT_FIELDS.filter((field) => (query.get(field) ?? '') !== '');
  return (
    <Alert color="blue" title={t('from_business_dashboard_check_the_current_scope')}>
      <Text size="sm">{t(VIEW_EXPLANATIONS[view])}</Text>
      {present.length > 0 ? (
        <List size="sm" mt="xs" aria-label={t('from_business_dashboard_check_the_current_scope')}>
          {present.map((field) => (
            <List.Item key={field}>
              {t(FIELD_LABELS[field])}：{query.get(field)}
            </List.Item>
          ))}
        </List>
      ) : null}
    </Alert>
  );
}
