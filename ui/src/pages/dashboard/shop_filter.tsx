import { Select } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { ALL_SHOPS } from './dashboard_params';

export interface ShopChoice {
  accountId: string;
  name: string;
}

/** "All shops", then every loaded shop; a filtered shop that is not among them is marked unavailable. */
export function ShopFilter({
  shops,
  value,
  onChange,
}: {
  shops: ShopChoice[];
  value: string | null;
  onChange: (accountId: string | null) => void;
}) {
  const { t } = useTranslation('dashboard');
  const data = [
    { value: ALL_SHOPS, label: t('design.allShops') },
    ...shops.map((shop) => ({ value: shop.accountId, label: shop.name })),
  ];
  if (value && !shops.some((shop) => shop.accountId === value)) {
    data.push({ value, label: t('design.shopUnavailable') });
  }
  return (
    <Select
      label={t('design.shopFilter')}
      data={data}
      value={value ?? ALL_SHOPS}
      onChange={(next) => onChange(next && next !== ALL_SHOPS ? next : null)}
      allowDeselect={false}
      w={240}
      size="xs"
    />
  );
}

/** Whether the filter names a shop that the loaded answer does not hold. */
export function shopMissing(shops: { accountId: string }[], value: string | null): boolean {
  return value !== null && !shops.some((shop) => shop.accountId === value);
}
