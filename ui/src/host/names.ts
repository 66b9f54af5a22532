/** Commands of the desktop host itself. */
export const HOST_COMMANDS = {
  readSessionCredential: 'read_session_credential',
  writeSessionCredential: 'write_session_credential',
  clearSessionCredential: 'clear_session_credential',
  takePendingSsoResults: 'take_pending_sso_results',
  takePendingLauncherHandoffs: 'take_pending_launcher_handoffs',
} as const;

/** Events the host sends to the page. */
export const HOST_EVENTS = {
  sessionChanged: 'tavrin-session-changed',
  identityChanged: 'tavrin-identity-changed',
  launcherHandoff: 'launcher-handoff',
  ssoResult: 'sso-result',
  /** URLs the system opened with the program while it runs (payload: list of strings). */
  deepLinkOpened: 'deep-link://new-url',
  /** The user asked to close the window while the page holds unsaved work (no payload). */
  closeRequested: 'tavrin-close-requested',
  /**
   * A download the page started has ended (payload: `{ saved: true, fileName, path }` once saved in
   * the user's download folder, else `{ saved: false, fileName, message }`).
   */
  downloadFinished: 'tavrin-download-finished',
} as const;

/** The window shell's built-in operations the UI is granted; a rename is one line here. */
export const SHELL_OPERATIONS = {
  windowShow: 'plugin:window|show',
  windowUnminimize: 'plugin:window|unminimize',
  windowSetFocus: 'plugin:window|set_focus',
  windowClose: 'plugin:window|close',
  shellOpen: 'plugin:shell|open',
  deepLinkGetCurrent: 'plugin:deep-link|get_current',
  appVersion: 'plugin:app|version',
  eventEmit: 'plugin:event|emit',
} as const;

/** Events the UI sends to the host. */
export const UI_EVENTS = {
  /** The UI's bundle started running (payload: milliseconds since the document's time origin). */
  started: 'tavrin-ui-started',
  /** Whether the page holds unsaved work (payload: `{ held: boolean }`). */
  closeGuard: 'tavrin-close-guard',
} as const;
