import { Stack } from '@mantine/core';
import { OperationLogView, usePageNavigation } from '../../scope';

const ACCOUNTS_PAGE = '/ad-accounts';

/** The activity log of the tab's ad account. */
export function OperationLogPage() {
  const navigation = usePageNavigation();
  return (
    <Stack p="md">
      <OperationLogView onConnect={() => navigation.openInThisTab(ACCOUNTS_PAGE)} />
    </Stack>
  );
}

export default OperationLogPage;
