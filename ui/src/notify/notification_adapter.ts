import { API_BASE, apiRequest, path, type RequestFunction } from '../api';
import { tokenStore } from '../auth';
import { NotificationStream, type StreamSourceFactory } from './notification_stream';
import {
  parseNotificationList,
  parseUnreadCount,
  type Notification,
  type NotificationList,
} from './notification_types';

export interface ListOptions {
  category?: string;
  unread?: boolean;
  limit?: number;
}

export interface StreamHandlers {
  onNotification?: (notification: Notification) => void;
  onUnread?: (count: number) => void;
}

/** The notification operations of the platform service. */
export interface NotificationAdapter {
  list(options?: ListOptions): Promise<NotificationList>;
  unreadCount(): Promise<number>;
  markRead(id: string): Promise<void>;
  markAllRead(): Promise<void>;
  remove(id: string): Promise<void>;
  clear(options?: { onlyRead?: boolean }): Promise<void>;
  subscribe(handlers: StreamHandlers): () => void;
}

export interface AdapterConfig {
  request?: RequestFunction;
  /** The API base, "<origin>/api/v1". */
  apiBase?: string;
  getAccessToken?: () => string | null;
  onTokenChange?: (listener: () => void) => () => void;
  createSource?: StreamSourceFactory;
}

export const DEFAULT_LIST_LIMIT = 20;

export function createNotificationAdapter(config: AdapterConfig = {}): NotificationAdapter {
  const request = config.request ?? apiRequest;
  const stream = new NotificationStream({
    url: `${config.apiBase ?? API_BASE}/notifications/stream`,
    getAccessToken: config.getAccessToken ?? (() => tokenStore.accessToken()),
    onTokenChange:
      config.onTokenChange ?? ((listener) => tokenStore.onTokensChanged(() => listener())),
    createSource: config.createSource,
  });

  return {
    async list({ category, unread, limit = DEFAULT_LIST_LIMIT } = {}) {
      const query = new URLSearchParams();
      if (category) query.set('category', category);
      if (unread) query.set('unread', 'true');
      query.set('limit', String(limit));
      return parseNotificationList(await request<unknown>(`/notifications?${query.toString()}`));
    },
    async unreadCount() {
      return parseUnreadCount(await request<unknown>('/notifications/unread-count'));
    },
    async markRead(id) {
      // Browsers send no length for a PATCH without a body, and some servers then wait for one
      // until the connection closes; an explicit empty body puts "Content-Length: 0" on the wire.
      await request(path`/notifications/${id}/read`, { method: 'PATCH', body: '' });
    },
    async markAllRead() {
      await request('/notifications/read-all', { method: 'POST' });
    },
    async remove(id) {
      await request(path`/notifications/${id}`, { method: 'DELETE' });
    },
    async clear({ onlyRead = false } = {}) {
      await request(`/notifications/clear${onlyRead ? '?onlyRead=true' : ''}`, {
        method: 'DELETE',
      });
    },
    subscribe({ onNotification, onUnread }) {
      return stream.subscribe((message) => {
        if (message.kind === 'notification') onNotification?.(message.notification);
        else onUnread?.(message.count);
      });
    },
  };
}
