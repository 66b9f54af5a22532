import { Stack } from '@mantine/core';
import { SbCreativeView, usePageNavigation } from '../../scope';

const ACCOUNTS_PAGE = '/ad-accounts';

/** The Sponsored Brands creatives of the tab's account, one linked ad at a time. */
export function SbCreativesPage() {
  const navigation = usePageNavigation();
  return (
    <Stack p="md">
      <SbCreativeView onConnect={() => navigation.openInThisTab(ACCOUNTS_PAGE)} />
    </Stack>
  );
}

export default SbCreativesPage;
