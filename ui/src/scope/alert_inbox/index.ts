export { AlertInboxView, ALERT_MANAGE, type AlertInboxViewProps } from './alert_inbox_view';
export { ALERT_INBOX_KEY, fetchAlertInbox, type AlertTask } from './alert_inbox_client';
