import { Button, Group, Table } from '@mantine/core';
import type { MouseEvent } from 'react';
import { formatDateTime } from '../i18n';
import { CategoryLabel } from './category_label';
import { detailsOf, targetOf, type Notification } from './notification_types';
import { useNotifyText } from './notify_texts';
import { SeverityDot } from './severity_dot';

// The creation time is shown in the zone of the machine, not the service's.
function localZone(): string | undefined {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone;
  } catch {
    return undefined;
  }
}

/** In-app paths go to a tab; web and mail addresses open outside; anything else is not offered. */
function linkKind(target: string): 'in-app' | 'external' | null {
  if (target.startsWith('/') && !target.startsWith('//')) return 'in-app';
  if (/^(https?:\/\/|mailto:)\S+$/i.test(target)) return 'external';
  return null;
}

export function NotificationDetail({
  notification,
  onDelete,
  onDeselect,
  onNavigate,
}: {
  notification: Notification;
  onDelete: (notification: Notification) => void;
  onDeselect: () => void;
  /** Opens an in-app path in the workspace; without it the link is an ordinary one. */
  onNavigate?: (path: string) => void;
}) {
  const text = useNotifyText();
  const target = targetOf(notification);
  const kind = target ? linkKind(target) : null;
  const details = detailsOf(notification);

  const follow = (event: MouseEvent) => {
    if (kind === 'in-app' && target && onNavigate) {
      event.preventDefault();
      onNavigate(target);
    }
  };

  return (
    <section className="tavrin-notify-detail" aria-label={notification.title}>
      <div className="tavrin-notify-row-head">
        <SeverityDot notification={notification} />
        <CategoryLabel notification={notification} />
        <span className="tavrin-notify-time">
          {formatDateTime(notification.createdAt, { timeZone: localZone() })}
        </span>
      </div>
      <h3 className="tavrin-notify-detail-title">{notification.title}</h3>
      <p className="tavrin-notify-detail-body">{notification.body}</p>
      {details.length > 0 ? (
        <Table withTableBorder withColumnBorders fz="sm">
          <Table.Tbody>
            {details.map(([name, value]) => (
              <Table.Tr key={name}>
                <Table.Th scope="row">{name}</Table.Th>
                <Table.Td>{value}</Table.Td>
              </Table.Tr>
            ))}
          </Table.Tbody>
        </Table>
      ) : null}
      <Group gap="xs" mt="md">
        {target && kind ? (
          <Button
            component="a"
            href={target}
            size="xs"
            onClick={follow}
            {...(kind === 'external' ? { target: '_blank', rel: 'noopener noreferrer' } : {})}
          >
            {text('goTo')}
          </Button>
        ) : null}
        <Button size="xs" variant="light" color="red" onClick={() => onDelete(notification)}>
          {text('delete')}
        </Button>
        <Button size="xs" variant="default" onClick={onDeselect}>
          {text('close')}
        </Button>
      </Group>
    </section>
  );
}
