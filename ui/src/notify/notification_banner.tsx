import { Portal } from '@mantine/core';
import type { KeyboardEvent } from 'react';
import { CategoryLabel } from './category_label';
import type { Notification } from './notification_types';
import { severityColor } from './severity_dot';

export type BannerOpening = 'mark-read' | 'keep-unread';

/** The short-lived announcement of a new notification at the top right. */
export function NotificationBanner({
  notification,
  onOpen,
}: {
  notification: Notification | null;
  onOpen: (notification: Notification, how: BannerOpening) => void;
}) {
  if (!notification) return null;
  const onKey = (event: KeyboardEvent) => {
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      onOpen(notification, 'keep-unread');
    }
  };
  return (
    <Portal>
      <div className="tavrin-notify-banner-area" role="status" aria-live="polite">
        <div
          className="tavrin-notify-banner"
          role="button"
          tabIndex={0}
          aria-label={notification.title}
          style={{ borderLeftColor: severityColor(notification.severity) }}
          onClick={() => onOpen(notification, 'mark-read')}
          onKeyDown={onKey}
        >
          <div className="tavrin-notify-row-head">
            <span className="tavrin-notify-title" data-unread>
              {notification.title}
            </span>
            <CategoryLabel notification={notification} />
          </div>
          <div className="tavrin-notify-body" data-lines={2}>
            {notification.body}
          </div>
        </div>
      </div>
    </Portal>
  );
}
