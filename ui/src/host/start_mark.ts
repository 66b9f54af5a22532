// Imported first by the entry module, so it runs as the bundle starts: tells the host that the
// UI's own script is running, which the host's start-up benchmark measures up to.
import { hasHostBridge, invoke } from './bridge';
import { SHELL_OPERATIONS, UI_EVENTS } from './names';

export function announceStart(): void {
  if (!hasHostBridge()) return;
  const payload = Math.round(performance.now());
  void invoke(SHELL_OPERATIONS.eventEmit, { event: UI_EVENTS.started, payload }).catch(
    () => undefined,
  );
}

announceStart();
