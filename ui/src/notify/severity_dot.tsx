import type { Notification } from './notification_types';

/** Red for critical, amber for warning, the accent colour otherwise. */
export function severityColor(severity: string): string {
  if (severity === 'critical') return 'var(--mantine-color-red-6)';
  if (severity === 'warning') return 'var(--mantine-color-yellow-6)';
  return 'var(--mantine-primary-color-filled)';
}

export function SeverityDot({ notification }: { notification: Notification }) {
  return (
    <span
      className="tavrin-notify-dot"
      data-severity={notification.severity || undefined}
      style={{ background: severityColor(notification.severity) }}
      aria-hidden
    />
  );
}
