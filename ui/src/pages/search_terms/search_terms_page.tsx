import { Stack } from '@mantine/core';
import { SearchTermsView, usePageNavigation } from '../../scope';

const ACCOUNTS_PAGE = '/ad-accounts';

/** The search terms of the tab's scope, with harvesting. */
export function SearchTermsPage() {
  const navigation = usePageNavigation();
  return (
    <Stack p="md">
      <SearchTermsView onConnect={() => navigation.openInThisTab(ACCOUNTS_PAGE)} />
    </Stack>
  );
}

export default SearchTermsPage;
