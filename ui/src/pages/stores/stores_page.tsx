import { Accordion, Stack, Tabs, Text, Title } from '@mantine/core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ScopeBar, useAdsScope, usePageNavigation } from '../../scope';
import { BrandAssetsDialog } from './brand_assets_dialog';
import { StoreLookup } from './store_lookup';
import { BrandList, StoreList } from './store_lists';

const ACCOUNTS_PAGE = '/ad-accounts';
const ASSET_LIBRARY = '/creatives';

type View = 'brands' | 'pages';

/** The profile's authorised brands and store pages, their logos, and store-page products. */
export default function StoresPage() {
  const { t } = useTranslation('ui');
  const { scope, isScopeReady } = useAdsScope();
  const navigation = usePageNavigation();
  const [view, setView] = useState<View>('brands');
  const [brandsLive, setBrandsLive] = useState(true);
  const [storesLive, setStoresLive] = useState(true);
  const [picked, setPicked] = useState<string | null>(null);

  // A brand belongs to one account and profile: another choice closes its dialog.
  const chosenScope = `${scope.adAccountId ?? ''}|${scope.profileId ?? ''}`;
  const [shownScope, setShownScope] = useState(chosenScope);
  if (shownScope !== chosenScope) {
    setShownScope(chosenScope);
    setPicked(null);
  }

  const stores = <StoreList live={storesLive} onLiveChange={setStoresLive} />;
  return (
    <Stack p="md" gap="md">
      <Stack gap={4}>
        <Title order={3}>{t('brand_stores')}</Title>
        <Text size="sm" c="dimmed">
          {t('browse_authorized_brands_and_store_resources_to_check_ad_landing_pages')}
        </Text>
      </Stack>
      <ScopeBar
        showReportingFilters={false}
        onConnect={() => navigation.openInThisTab(ACCOUNTS_PAGE)}
      />
      {!isScopeReady || scope.adAccountId === null ? (
        <Text size="sm" c="dimmed">
          {t('select_an_ad_account_and_marketplace_to_view_store_resources')}
        </Text>
      ) : (
        <Tabs
          value={view}
          keepMounted={false}
          onChange={(value) => setView(value === 'pages' ? 'pages' : 'brands')}
        >
          <Tabs.List aria-label={t('brand_store_views')}>
            <Tabs.Tab value="brands">{t('brands_and_stores')}</Tabs.Tab>
            <Tabs.Tab value="pages">{t('store_pages')}</Tabs.Tab>
          </Tabs.List>
          <Tabs.Panel value="brands" pt="sm">
            <Stack gap="lg">
              <BrandList live={brandsLive} onLiveChange={setBrandsLive} onViewAssets={setPicked} />
              {stores}
            </Stack>
          </Tabs.Panel>
          <Tabs.Panel value="pages" pt="sm">
            <Stack gap="lg">
              {stores}
              <Accordion variant="contained">
                <Accordion.Item value="lookup">
                  <Accordion.Control>{t('check_landing_page_products')}</Accordion.Control>
                  <Accordion.Panel>
                    <StoreLookup />
                  </Accordion.Panel>
                </Accordion.Item>
              </Accordion>
            </Stack>
          </Tabs.Panel>
        </Tabs>
      )}
      {picked !== null && (
        <BrandAssetsDialog
          brandEntityId={picked}
          onClose={() => setPicked(null)}
          onManageAssets={() => navigation.openInThisTab(ASSET_LIBRARY)}
        />
      )}
    </Stack>
  );
}
