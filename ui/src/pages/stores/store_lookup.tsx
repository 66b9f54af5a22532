import { Badge, Button, Card, Group, Stack, Text, TextInput } from '@mantine/core';
import { notifications } from '@mantine/notifications';
import { useMutation } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { errorText, lookUpStorePage, type StorePageLookup } from '../../api';
import { useAdsScope } from '../../scope';
import { OutsideLink } from './outside_link';
import { productPageOf } from './stores_client';

/** Which ASINs Amazon associates with a store page address. */
export function StoreLookup() {
  const { t } = useTranslation('ui');
  const { scope } = useAdsScope();
  const accountId = scope.adAccountId;
  const [address, setAddress] = useState('');
  const [found, setFound] = useState<StorePageLookup | null>(null);
  const lookup = useMutation({
    mutationFn: ({ account, url }: { account: string; url: string }) =>
      lookUpStorePage(account, url),
    onSuccess: (answer) => {
      setFound(answer);
      notifications.show({
        color: 'green',
        message: t('asins_found', { count: answer.asins.length }),
      });
    },
    onError: (error) =>
      notifications.show({ color: 'red', message: errorText(error) || t('lookup_failed') }),
  });

  const submit = () => {
    if (!accountId) {
      notifications.show({ color: 'red', message: t('select_an_ad_account_first') });
      return;
    }
    const url = address.trim();
    if (!url.startsWith('http')) {
      notifications.show({ color: 'red', message: t('enter_a_valid_http_s_url') });
      return;
    }
    lookup.mutate({ account: accountId, url });
  };

  return (
    <Stack gap="sm">
      <Group align="flex-end">
        <TextInput
          label={t('store_page_url')}
          placeholder={t('store_page_url_example')}
          description={t(
            'find_landing_page_products_returned_by_amazon_products_in_dynamic_recommendations_fea',
          )}
          value={address}
          onChange={(event) => setAddress(event.currentTarget.value)}
          style={{ flex: 1 }}
        />
        <Button disabled={!accountId} loading={lookup.isPending} onClick={submit}>
          {t('look_up_asins')}
        </Button>
      </Group>
      {found && (
        <Card withBorder padding="sm" aria-live="polite">
          <Stack gap="xs">
            <Text size="sm" fw={500}>
              {`${t('results_total')}${found.asins.length}${t('asins')}${
                found.storePageId ? `${t('store_page_id_part')}${found.storePageId}` : ''
              }${t('results_end')}`}
            </Text>
            {found.asins.length === 0 ? (
              <Text size="sm" c="dimmed">
                {t('no_asins_found')}
              </Text>
            ) : (
              <Group gap="xs">
                {found.asins.map((asin) => (
                  <Badge key={asin} variant="outline" component="span">
                    <OutsideLink href={productPageOf(asin, scope.marketplaceId)}>
                      {asin}
                    </OutsideLink>
                  </Badge>
                ))}
              </Group>
            )}
          </Stack>
        </Card>
      )}
    </Stack>
  );
}
