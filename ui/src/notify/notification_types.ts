/** One notification as the platform sends it. */
export interface Notification {
  id: string;
  title: string;
  body: string;
  /** Dotted text; its first part names a category. */
  type: string;
  category?: string;
  /** "critical", "warning" or anything else. */
  severity: string;
  isRead: boolean;
  createdAt: string;
  /** `link` or `url` is where to go, `action` an in-app action; other members are details. */
  data?: Record<string, unknown>;
}

export interface NotificationList {
  data: Notification[];
  total: number;
  unread: number;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

const text = (value: unknown): string => (typeof value === 'string' ? value : '');

function count(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? Math.floor(value) : 0;
}

/** A notification from untrusted JSON; null when it has no usable id. */
export function parseNotification(value: unknown): Notification | null {
  if (!isObject(value)) return null;
  const id =
    typeof value.id === 'string' ? value.id : typeof value.id === 'number' ? String(value.id) : '';
  if (id === '') return null;
  const category = text(value.category);
  return {
    id,
    title: text(value.title),
    body: text(value.body),
    type: text(value.type),
    ...(category !== '' ? { category } : {}),
    severity: text(value.severity),
    isRead: value.isRead === true,
    createdAt: text(value.createdAt),
    ...(isObject(value.data) ? { data: value.data } : {}),
  };
}

/** The list answer; missing parts default to an empty list and 0. */
export function parseNotificationList(value: unknown): NotificationList {
  const answer = isObject(value) ? value : {};
  const data = Array.isArray(answer.data)
    ? answer.data.map(parseNotification).filter((n): n is Notification => n !== null)
    : [];
  return { data, total: count(answer.total), unread: count(answer.unread) };
}

/** The unread count answer: a number, or an object with `count`; 0 otherwise. */
export function parseUnreadCount(value: unknown): number {
  if (typeof value === 'number') return count(value);
  return isObject(value) ? count(value.count) : 0;
}

/** A message of the live stream. */
export type StreamMessage =
  { kind: 'notification'; notification: Notification } | { kind: 'unread'; count: number };

/** Reads one stream message; anything that is not such JSON is null and ignored. */
export function parseStreamMessage(raw: string): StreamMessage | null {
  let value: unknown;
  try {
    value = JSON.parse(raw);
  } catch {
    return null;
  }
  if (!isObject(value)) return null;
  if (value.kind === 'notification') {
    const notification = parseNotification(value.payload);
    return notification ? { kind: 'notification', notification } : null;
  }
  if (value.kind === 'unread') {
    return { kind: 'unread', count: isObject(value.payload) ? count(value.payload.count) : 0 };
  }
  return null;
}

/** Warnings and critical ones are alerts; every other notification is a message. */
export function isAlert(notification: Notification): boolean {
  return notification.severity === 'warning' || notification.severity === 'critical';
}

/** Where the notification's "go to" control leads: `data.link`, else `data.url`. */
export function targetOf(notification: Notification): string | null {
  const data = notification.data ?? {};
  for (const key of ['link', 'url'] as const) {
    const value = data[key];
    if (typeof value === 'string' && value.trim() !== '') return value;
  }
  return null;
}

/** The members shown as details: all of `data` except the link and url. */
export function detailsOf(notification: Notification): Array<[string, string]> {
  return Object.entries(notification.data ?? {})
    .filter(([key]) => key !== 'link' && key !== 'url')
    .map(([key, value]) => [key, valueText(value)]);
}

function valueText(value: unknown): string {
  if (value === null || value === undefined) return '';
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  try {
    return JSON.stringify(value);
  } catch {
    return String(value);
  }
}
