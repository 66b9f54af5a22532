import { CloseButton, UnstyledButton } from '@mantine/core';
import { CategoryLabel } from './category_label';
import type { Notification } from './notification_types';
import { relativeTime } from './relative_time';
import { SeverityDot } from './severity_dot';

export interface NotificationRowProps {
  notification: Notification;
  onOpen: (notification: Notification) => void;
  /** Lines of body shown before it is cut. */
  bodyLines: 1 | 2;
  selected?: boolean;
  /** Shown as a delete control at the end of the row when given. */
  onDelete?: (notification: Notification) => void;
  deleteLabel?: string;
}

export function NotificationRow({
  notification,
  onOpen,
  bodyLines,
  selected,
  onDelete,
  deleteLabel,
}: NotificationRowProps) {
  const unread = !notification.isRead;
  return (
    <div
      className="tavrin-notify-row"
      data-unread={unread || undefined}
      data-selected={selected || undefined}
      data-notification-id={notification.id}
    >
      <UnstyledButton
        className="tavrin-notify-row-main"
        onClick={() => onOpen(notification)}
        aria-current={selected ? 'true' : undefined}
      >
        <span className="tavrin-notify-row-dot">
          {unread ? <SeverityDot notification={notification} /> : null}
        </span>
        <span className="tavrin-notify-row-text">
          <span className="tavrin-notify-row-head">
            <span className="tavrin-notify-title" data-unread={unread || undefined}>
              {notification.title}
            </span>
            <CategoryLabel notification={notification} />
          </span>
          <span className="tavrin-notify-body" data-lines={bodyLines}>
            {notification.body}
          </span>
          <span className="tavrin-notify-time">{relativeTime(notification.createdAt)}</span>
        </span>
      </UnstyledButton>
      {onDelete ? (
        <CloseButton
          size="sm"
          aria-label={`${deleteLabel ?? ''} ${notification.title}`.trim()}
          onClick={() => onDelete(notification)}
        />
      ) : null}
    </div>
  );
}
