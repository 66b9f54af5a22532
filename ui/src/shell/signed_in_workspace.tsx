import './workspace_styles';
import { Notifications } from '@mantine/notifications';
import { AccessNotice } from './access_notice';
import { BusinessLinkTabs } from './business_link_tabs';
import { QueryCache } from './query_cache';
import { SHELL_CONFIG } from './shell_setup';
import { INITIAL_TAB_PATH } from './tab_state';
import { WorkspaceProvider } from './workspace_context';
import { WorkspaceShell } from './workspace_shell';

/** The tab workspace with its shell; loaded after sign-in, apart from the sign-in screen. */
export default function SignedInWorkspace() {
  return (
    <QueryCache>
      <WorkspaceProvider initialPath={INITIAL_TAB_PATH}>
        <Notifications position="top-right" />
        <WorkspaceShell config={SHELL_CONFIG} />
        <AccessNotice />
        <BusinessLinkTabs />
      </WorkspaceProvider>
    </QueryCache>
  );
}
