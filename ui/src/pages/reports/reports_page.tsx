import { Stack } from '@mantine/core';
import { useLocation } from 'react-router';
import { adTypeOfPath, ReportsView, usePageNavigation } from '../../scope';

const ACCOUNTS_PAGE = '/ad-accounts';

/** The report workbench of the ad type in the path; `asin` or `sku` in the query narrow it. */
export function ReportsPage() {
  const { pathname, search } = useLocation();
  const navigation = usePageNavigation();
  const query = new URLSearchParams(search);
  return (
    <Stack p="md">
      <ReportsView
        adType={adTypeOfPath(pathname)}
        asin={query.get('asin')}
        sku={query.get('sku')}
        onConnect={() => navigation.openInThisTab(ACCOUNTS_PAGE)}
      />
    </Stack>
  );
}

export default ReportsPage;
