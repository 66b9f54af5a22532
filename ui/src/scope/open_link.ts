import { hasHostBridge, invoke, SHELL_OPERATIONS } from '../host';

/**
 * Hands a link to the system through the host's shell-open facility (other apps' schemes, consent
 * pages); without a host the window itself loads it. A refusal rejects with the host's words.
 */
export async function openThroughHost(address: string): Promise<void> {
  if (hasHostBridge()) {
    await invoke(SHELL_OPERATIONS.shellOpen, { path: address });
    return;
  }
  window.location.assign(address);
}
