import { AccessNotice } from './access_notice';
import { SHELL_CONFIG } from './shell_setup';
import { INITIAL_TAB_PATH } from './tab_state';
import { WorkspaceProvider } from './workspace_context';
import { WorkspaceShell } from './workspace_shell';

/** The tab workspace with its shell; loaded after sign-in, apart from the sign-in screen. */
export default function SignedInWorkspace() {
  return (
    <WorkspaceProvider initialPath={INITIAL_TAB_PATH}>
      <WorkspaceShell config={SHELL_CONFIG} />
      <AccessNotice />
    </WorkspaceProvider>
  );
}
