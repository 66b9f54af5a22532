import { ActionIcon, Badge, Button, Group, Loader, Popover, Tabs } from '@mantine/core';
import { IconBell } from '@tabler/icons-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { NotificationBanner, type BannerOpening } from './notification_banner';
import { NotificationCentre } from './notification_centre';
import type { NotificationAdapter } from './notification_adapter';
import { markAllReadIn, markReadIn, mergeFirst, SeenIds } from './notification_list';
import { NotificationRow } from './notification_row';
import { isAlert, type Notification } from './notification_types';
import { useNotifyText } from './notify_texts';
import './notify.css';
import { useUnreadCount } from './use_unread_count';

export const BELL_LIMIT = 50;
export const POPOVER_LIMIT = 20;
export const SEEN_IDS_LIMIT = 500;
export const BANNER_MS = 4_500;

/** The badge text: the count, or "99+" above 99. */
export function badgeText(count: number): string {
  return count > 99 ? '99+' : String(count);
}

const ignore = () => undefined;

interface CentreState {
  opened: boolean;
  initial: Notification | null;
  /** Grows with every opening, so each opening starts from a fresh load. */
  serial: number;
}

export interface NotificationBellProps {
  adapter: NotificationAdapter;
  /** Opens an in-app path (a notification's link) in the workspace. */
  onNavigate?: (path: string) => void;
}

/** The bell of the top bar, with its popover, the banner and the notification centre. */
export function NotificationBell({ adapter, onNavigate }: NotificationBellProps) {
  const text = useNotifyText();
  const counter = useUnreadCount(adapter);
  const { count, set: setCount } = counter;
  const [items, setItems] = useState<Notification[]>([]);
  const [popoverOpen, setPopoverOpen] = useState(false);
  const [loading, setLoading] = useState(false);
  const [tab, setTab] = useState<'messages' | 'alerts'>('messages');
  const [centre, setCentre] = useState<CentreState>({ opened: false, initial: null, serial: 0 });
  const [banner, setBanner] = useState<Notification | null>(null);
  const seen = useRef(new SeenIds(SEEN_IDS_LIMIT));
  const loadRun = useRef(0);
  // While the popover or centre shows the list, news arrives there; a banner would only cover it.
  const listShown = useRef(false);
  useEffect(() => {
    listShown.current = popoverOpen || centre.opened;
  }, [popoverOpen, centre.opened]);

  useEffect(
    () =>
      adapter.subscribe({
        onNotification: (n) => {
          setItems((current) => mergeFirst(current, n, BELL_LIMIT));
          if (seen.current.remember(n.id) && !listShown.current) setBanner(n);
        },
        onUnread: (next) => setCount(next),
      }),
    [adapter, setCount],
  );

  // A newer banner replaces the shown one and starts its own time.
  useEffect(() => {
    if (!banner) return undefined;
    const timer = setTimeout(() => setBanner(null), BANNER_MS);
    return () => clearTimeout(timer);
  }, [banner]);

  const loadLatest = useCallback(() => {
    const run = ++loadRun.current;
    setLoading(true);
    adapter.list({ limit: POPOVER_LIMIT }).then(
      (answer) => {
        if (run !== loadRun.current) return;
        for (const n of answer.data) seen.current.remember(n.id);
        setItems(answer.data);
        setCount(answer.unread);
        setLoading(false);
      },
      () => {
        if (run === loadRun.current) setLoading(false);
      },
    );
  }, [adapter, setCount]);

  const togglePopover = () => {
    const next = !popoverOpen;
    setPopoverOpen(next);
    if (next) {
      // The banner would cover the list that now shows the same news.
      setBanner(null);
      setTab('messages');
      loadLatest();
    }
  };

  const markRead = (n: Notification) => {
    if (n.isRead) return;
    const noted = counter.note();
    adapter.markRead(n.id).then(() => {
      setItems((current) => markReadIn(current, n.id));
      counter.lessOneSince(noted);
    }, ignore);
  };

  const markAll = () => {
    adapter.markAllRead().then(() => {
      setItems(markAllReadIn);
      setCount(0);
    }, ignore);
  };

  const openCentre = (initial: Notification | null) => {
    setPopoverOpen(false);
    setBanner(null);
    setCentre((current) => ({ opened: true, initial, serial: current.serial + 1 }));
  };

  const openFromRow = (n: Notification) => {
    markRead(n);
    openCentre(n);
  };

  const openFromBanner = (n: Notification, how: BannerOpening) => {
    if (how === 'mark-read') markRead(n);
    openCentre(n);
  };

  const hasAlerts = items.some(isAlert);
  const shown = !hasAlerts
    ? items
    : items.filter((n) => (tab === 'alerts' ? isAlert(n) : !isAlert(n)));

  return (
    <>
      <Popover
        opened={popoverOpen}
        onChange={setPopoverOpen}
        position="bottom-end"
        width={380}
        shadow="md"
        withinPortal
      >
        <Popover.Target>
          <ActionIcon
            variant="subtle"
            size="lg"
            className="tavrin-notify-bell"
            aria-label={text('notifications')}
            aria-haspopup="dialog"
            aria-expanded={popoverOpen}
            onClick={togglePopover}
          >
            <IconBell size={20} stroke={1.6} />
            {count > 0 ? (
              <span className="tavrin-notify-badge" data-testid="notify-badge">
                {badgeText(count)}
              </span>
            ) : null}
          </ActionIcon>
        </Popover.Target>
        <Popover.Dropdown p={0}>
          <div className="tavrin-notify-popover">
            <Group justify="space-between" className="tavrin-notify-popover-head">
              <Group gap={6}>
                <strong>{text('notifications')}</strong>
                {count > 0 ? (
                  <Badge size="sm" color="red" variant="filled">
                    {badgeText(count)}
                  </Badge>
                ) : null}
              </Group>
              <Button size="compact-xs" variant="subtle" onClick={markAll}>
                {text('markAllRead')}
              </Button>
            </Group>
            {hasAlerts ? (
              <Tabs
                value={tab}
                onChange={(value) => setTab(value === 'alerts' ? 'alerts' : 'messages')}
              >
                <Tabs.List grow>
                  <Tabs.Tab value="messages">{text('msgTab')}</Tabs.Tab>
                  <Tabs.Tab value="alerts">{text('alertTab')}</Tabs.Tab>
                </Tabs.List>
              </Tabs>
            ) : null}
            <div className="tavrin-notify-popover-list">
              {loading && items.length === 0 ? (
                <div className="tavrin-notify-empty">
                  <Loader size="xs" />
                </div>
              ) : shown.length === 0 ? (
                <div className="tavrin-notify-empty">{text('noNotifications')}</div>
              ) : (
                <div role="list">
                  {shown.map((n) => (
                    <div role="listitem" key={n.id}>
                      <NotificationRow notification={n} bodyLines={2} onOpen={openFromRow} />
                    </div>
                  ))}
                </div>
              )}
            </div>
            <Button
              fullWidth
              variant="subtle"
              radius={0}
              className="tavrin-notify-popover-foot"
              onClick={() => openCentre(null)}
            >
              {text('viewAll')}
            </Button>
          </div>
        </Popover.Dropdown>
      </Popover>
      <NotificationBanner notification={banner} onOpen={openFromBanner} />
      <NotificationCentre
        adapter={adapter}
        opened={centre.opened}
        initial={centre.initial}
        openKey={centre.serial}
        onClose={() => setCentre((current) => ({ ...current, opened: false }))}
        counter={counter}
        onNavigate={onNavigate}
      />
    </>
  );
}
