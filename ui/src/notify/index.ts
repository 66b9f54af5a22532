export { AvatarDialog, initialOf, type AvatarDialogProps } from './avatar_dialog';
export { AVATAR_ORIGIN, AVATAR_SEEDS, galleryOf, type GalleryKey } from './avatar_presets';
export { BUILT_IN_CATEGORIES, categoryOf, categoryTable, type Category } from './categories';
export {
  createNotificationAdapter,
  type AdapterConfig,
  type NotificationAdapter,
} from './notification_adapter';
export { badgeText, NotificationBell, type NotificationBellProps } from './notification_bell';
export type { Notification, NotificationList } from './notification_types';
export {
  createProfileClient,
  profileClient,
  type Profile,
  type ProfileClient,
} from './profile_client';
export { relativeTime } from './relative_time';
export {
  checkForUpdate,
  launcherUpgradeLink,
  type UpdateConfig,
  type UpdateState,
} from './update_check';
export { UpdatePill, type UpdatePillProps } from './update_pill';
export { compareVersions, updateTier } from './version';
