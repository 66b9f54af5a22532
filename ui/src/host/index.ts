export {
  hasHostBridge,
  hostErrorText,
  HostUnavailableError,
  invoke,
  listen,
  type TavrinBridge,
  type Unlisten,
} from './bridge';
export { HOST_COMMANDS, HOST_EVENTS, SHELL_OPERATIONS, UI_EVENTS } from './names';
export {
  appVersion,
  bringWindowForward,
  onDownloadFinished,
  onUrlsOpened,
  openExternal,
  startUrls,
  type DownloadOutcome,
} from './shell_operations';
export { closeWindow, holdWindowClose } from './window_close';
