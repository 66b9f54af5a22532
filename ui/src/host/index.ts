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
  onUrlsOpened,
  openExternal,
  startUrls,
} from './shell_operations';
