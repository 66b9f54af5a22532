import { Button, CloseButton, Group, Loader, Modal, Tabs } from '@mantine/core';
import { useEffect, useState } from 'react';
import type { NotificationAdapter } from './notification_adapter';
import { NotificationDetail } from './notification_detail';
import { markAllReadIn, markReadIn, mergeFirst, removeFrom } from './notification_list';
import { NotificationRow } from './notification_row';
import { isAlert, type Notification } from './notification_types';
import { useNotifyText } from './notify_texts';
import type { UnreadCounter } from './use_unread_count';

export const CENTRE_LIMIT = 100;

type Filter = 'all' | 'unread' | 'alerts';

const ignore = () => undefined;

export interface NotificationCentreProps {
  adapter: NotificationAdapter;
  opened: boolean;
  /** The notification to show first, or null. */
  initial: Notification | null;
  /** Changes with every opening. */
  openKey: number;
  onClose: () => void;
  counter: UnreadCounter;
  onNavigate?: (path: string) => void;
}

/** The full notification centre, a modal over the window. */
export function NotificationCentre(props: NotificationCentreProps) {
  return (
    <Modal.Root opened={props.opened} onClose={props.onClose} size="xl">
      <Modal.Overlay />
      <Modal.Content>
        <CentreContent key={props.openKey} {...props} />
      </Modal.Content>
    </Modal.Root>
  );
}

// Mounted while the modal is open: each opening loads afresh and holds its own subscription.
function CentreContent({
  adapter,
  initial,
  onClose,
  counter,
  onNavigate,
}: NotificationCentreProps) {
  const { count: unreadCount, set: setUnreadCount } = counter;
  const text = useNotifyText();
  const [items, setItems] = useState<Notification[]>(initial ? [initial] : []);
  const [loading, setLoading] = useState(true);
  const [selectedId, setSelectedId] = useState<string | null>(initial?.id ?? null);
  const [filter, setFilter] = useState<Filter>('all');

  useEffect(() => {
    let live = true;
    adapter.list({ limit: CENTRE_LIMIT }).then(
      (answer) => {
        if (!live) return;
        // The notification the centre was opened with stays selectable even when it is older.
        setItems((current) => {
          const loaded = answer.data;
          const kept = current.filter((n) => !loaded.some((l) => l.id === n.id));
          return [...kept, ...loaded].slice(0, CENTRE_LIMIT);
        });
        setUnreadCount(answer.unread);
        setLoading(false);
      },
      () => {
        if (live) setLoading(false);
      },
    );
    const unsubscribe = adapter.subscribe({
      onNotification: (n) => setItems((current) => mergeFirst(current, n, CENTRE_LIMIT)),
    });
    return () => {
      live = false;
      unsubscribe();
    };
  }, [adapter, setUnreadCount]);

  const selected = items.find((n) => n.id === selectedId) ?? null;
  const unreadItems = items.filter((n) => !n.isRead);
  const alertItems = items.filter(isAlert);
  const shown = filter === 'unread' ? unreadItems : filter === 'alerts' ? alertItems : items;

  const open = (n: Notification) => {
    setSelectedId(n.id);
    if (n.isRead) return;
    const noted = counter.note();
    adapter.markRead(n.id).then(() => {
      setItems((current) => markReadIn(current, n.id));
      counter.lessOneSince(noted);
    }, ignore);
  };

  const remove = (n: Notification) => {
    const noted = counter.note();
    adapter.remove(n.id).then(() => {
      setItems((current) => removeFrom(current, n.id));
      setSelectedId((id) => (id === n.id ? null : id));
      if (!n.isRead) counter.lessOneSince(noted);
    }, ignore);
  };

  const markAll = () => {
    adapter.markAllRead().then(() => {
      setItems(markAllReadIn);
      setUnreadCount(0);
    }, ignore);
  };

  const clearAll = () => {
    adapter.clear().then(() => {
      setItems([]);
      setSelectedId(null);
      setUnreadCount(0);
    }, ignore);
  };

  return (
    <div className="tavrin-notify-centre">
      <header className="tavrin-notify-centre-head">
        <div>
          <Modal.Title className="tavrin-notify-centre-title">
            {text('notifications', '消息中心')}
          </Modal.Title>
          <div className="tavrin-notify-centre-sub">
            {unreadCount > 0 ? `${unreadCount} ${text('unread')}` : text('allCaughtUp')}
          </div>
        </div>
        <Group gap="xs">
          <Button size="xs" variant="light" disabled={unreadCount <= 0} onClick={markAll}>
            {text('markAllRead')}
          </Button>
          <Button
            size="xs"
            variant="light"
            color="red"
            disabled={items.length === 0}
            onClick={clearAll}
          >
            {text('clearAll')}
          </Button>
          <CloseButton aria-label={text('close')} onClick={onClose} />
        </Group>
      </header>
      <div className="tavrin-notify-centre-body">
        <div className="tavrin-notify-centre-list">
          <Tabs value={filter} onChange={(value) => setFilter((value as Filter | null) ?? 'all')}>
            <Tabs.List>
              <Tabs.Tab value="all">{`${text('all')} ${items.length}`}</Tabs.Tab>
              <Tabs.Tab value="unread">{`${text('unread')} ${unreadItems.length}`}</Tabs.Tab>
              <Tabs.Tab value="alerts">{`${text('alertTab')} ${alertItems.length}`}</Tabs.Tab>
            </Tabs.List>
          </Tabs>
          {loading ? (
            <div className="tavrin-notify-empty">
              <Loader size="xs" /> {text('loading')}
            </div>
          ) : null}
          {!loading && shown.length === 0 ? (
            <div className="tavrin-notify-empty">{text('noNotifications')}</div>
          ) : null}
          {shown.length > 0 ? (
            <div className="tavrin-notify-rows" role="list">
              {shown.map((n) => (
                <div role="listitem" key={n.id}>
                  <NotificationRow
                    notification={n}
                    bodyLines={1}
                    selected={n.id === selectedId}
                    onOpen={open}
                    onDelete={remove}
                    deleteLabel={text('delete')}
                  />
                </div>
              ))}
            </div>
          ) : null}
        </div>
        <div className="tavrin-notify-centre-detail">
          {selected ? (
            <NotificationDetail
              notification={selected}
              onDelete={remove}
              onDeselect={() => setSelectedId(null)}
              onNavigate={
                onNavigate
                  ? (path) => {
                      onClose();
                      onNavigate(path);
                    }
                  : undefined
              }
            />
          ) : null}
        </div>
      </div>
    </div>
  );
}
