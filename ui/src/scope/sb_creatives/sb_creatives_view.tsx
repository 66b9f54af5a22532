import { Alert, Button, Group, Select, Stack, Tabs, Text, Title } from '@mantine/core';
import {
  IconBuildingStore,
  IconLayoutGrid,
  IconMovie,
  IconVideo,
  type Icon,
} from '@tabler/icons-react';
import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useAdsScope } from '../ads_scope_context';
import { ScopeBar } from '../scope_bar';
import { CreativeTypeTab } from './creative_type_tab';
import { ModerationTab } from './moderation_tab';
import { CREATIVE_TYPES, fetchSbAds, type CreativeType } from './sb_creatives_client';

const TYPE_ICON: Record<CreativeType, Icon> = {
  brandVideo: IconMovie,
  productCollection: IconLayoutGrid,
  storeSpotlight: IconBuildingStore,
  video: IconVideo,
};

export interface SbCreativeViewProps {
  /** Inside another page: no heading and no scope bar. */
  embedded?: boolean;
  /** Where the scope bar's connect action leads (pages pass their navigation). */
  onConnect?: () => void;
}

/** The creative versions and review history of one linked Sponsored Brands ad. */
export function SbCreativeView({ embedded = false, onConnect }: SbCreativeViewProps) {
  const { t } = useTranslation(['ui', 'creative']);
  const { scope, isScopeReady, scopedQueryKey } = useAdsScope();
  const accountId = scope.adAccountId;
  // The chosen ad belongs to the account and profile it was chosen under.
  const owner = `${accountId ?? ''}\u0000${scope.profileId ?? ''}`;
  const [chosen, setChosen] = useState<{ owner: string; adId: string } | null>(null);
  const adId = chosen?.owner === owner ? chosen.adId : null;

  const ads = useQuery({
    queryKey: scopedQueryKey(['sb-creative-ads']),
    queryFn: () => fetchSbAds(accountId ?? ''),
    enabled: isScopeReady && accountId !== null,
  });
  const options = (ads.data ?? []).map((ad) => ({ value: ad.adId, label: ad.name || ad.adId }));
  const ready = isScopeReady && accountId !== null;
  const rebuildKey = `${owner}\u0000${adId ?? ''}`;

  return (
    <Stack gap="md">
      {!embedded && (
        <>
          <div>
            <Title order={2}>{t('ui:sponsored_brands_creative_ads')}</Title>
            <Text size="sm" c="dimmed">
              {t('creative:page.sbSubtitle')}
            </Text>
          </div>
          <ScopeBar onConnect={onConnect} />
        </>
      )}
      {ready && (
        <Group align="flex-end" gap="xs">
          <Select
            label={t('ui:linked_sponsored_brands_ad')}
            data={options}
            value={adId}
            onChange={(value) => setChosen(value ? { owner, adId: value } : null)}
            searchable
            w={420}
            disabled={ads.isPending}
          />
        </Group>
      )}
      {ready && ads.isError && (
        <Alert color="red" variant="light">
          <Group justify="space-between">
            {t('ui:could_not_load_ads')}
            <Button size="xs" variant="light" color="red" onClick={() => void ads.refetch()}>
              {t('ui:retry')}
            </Button>
          </Group>
        </Alert>
      )}
      {!ready || !adId ? (
        <Text c="dimmed" size="sm">
          {t('ui:select_an_ad_account_marketplace_and_linked_ad_to_view_creative_versions')}
        </Text>
      ) : (
        <Tabs defaultValue="creatives" keepMounted={false} key={rebuildKey}>
          <Tabs.List aria-label={t('ui:sponsored_brands_creative_views')}>
            <Tabs.Tab value="creatives">{t('ui:creative_list')}</Tabs.Tab>
            <Tabs.Tab value="moderations">{t('ui:review_history')}</Tabs.Tab>
          </Tabs.List>
          <Tabs.Panel value="creatives" pt="md">
            <Tabs defaultValue={CREATIVE_TYPES[0]} keepMounted={false}>
              <Tabs.List aria-label={t('ui:sponsored_brands_creative_type')}>
                {CREATIVE_TYPES.map((type) => {
                  const TypeIcon = TYPE_ICON[type];
                  return (
                    <Tabs.Tab key={type} value={type} leftSection={<TypeIcon size={16} />}>
                      {t(`creative:sb.types.${type}`)}
                    </Tabs.Tab>
                  );
                })}
              </Tabs.List>
              {CREATIVE_TYPES.map((type) => (
                <Tabs.Panel key={type} value={type} pt="md">
                  <CreativeTypeTab key={`${rebuildKey}\u0000${type}`} type={type} adId={adId} />
                </Tabs.Panel>
              ))}
            </Tabs>
          </Tabs.Panel>
          <Tabs.Panel value="moderations" pt="md">
            <ModerationTab adId={adId} />
          </Tabs.Panel>
        </Tabs>
      )}
    </Stack>
  );
}
