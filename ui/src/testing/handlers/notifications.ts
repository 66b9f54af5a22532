import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../api';
import type { Notification } from '../../notify/notification_types';

export function note(id: string, fields: Partial<Notification> = {}): Notification {
  return {
    id,
    title: `Title ${id}`,
    body: `Body ${id}`,
    type: 'ads.report.ready',
    severity: 'info',
    isRead: false,
    createdAt: new Date(Date.now() - 5 * 60_000).toISOString(),
    ...fields,
  };
}

export interface RecordedRequest {
  method: string;
  path: string;
  search: string;
}

/**
 * A small notification service in memory: answers the list, count and changes, records every
 * request, and fails the operations named in `failing` with 500.
 */
export function notificationService(initial: Notification[], unreadCount?: number) {
  let items = [...initial];
  const requests: RecordedRequest[] = [];
  const failing = new Set<string>();
  const unread = () => unreadCount ?? items.filter((n) => !n.isRead).length;
  const record = (request: Request) => {
    const url = new URL(request.url);
    requests.push({
      method: request.method,
      path: url.pathname.replace('/api/v1', ''),
      search: url.search,
    });
  };
  const guard = (name: string, answer: () => Response) => () =>
    failing.has(name) ? HttpResponse.json({ message: 'down' }, { status: 500 }) : answer();
  const handlers = [
    http.get(`${API_BASE}/notifications/unread-count`, ({ request }) => {
      record(request);
      return guard('count', () => HttpResponse.json({ count: unread() }))();
    }),
    http.get(`${API_BASE}/notifications`, ({ request }) => {
      record(request);
      const limit = Number(new URL(request.url).searchParams.get('limit') ?? 20);
      return guard('list', () =>
        HttpResponse.json({ data: items.slice(0, limit), total: items.length, unread: unread() }),
      )();
    }),
    http.patch(`${API_BASE}/notifications/:id/read`, ({ request, params }) => {
      record(request);
      return guard('markRead', () => {
        items = items.map((n) => (n.id === params.id ? { ...n, isRead: true } : n));
        return new HttpResponse(null, { status: 204 });
      })();
    }),
    http.post(`${API_BASE}/notifications/read-all`, ({ request }) => {
      record(request);
      return guard('markAllRead', () => {
        items = items.map((n) => ({ ...n, isRead: true }));
        return new HttpResponse(null, { status: 204 });
      })();
    }),
    http.delete(`${API_BASE}/notifications/clear`, ({ request }) => {
      record(request);
      return guard('clear', () => {
        items = [];
        return new HttpResponse(null, { status: 204 });
      })();
    }),
    http.delete(`${API_BASE}/notifications/:id`, ({ request, params }) => {
      record(request);
      return guard('remove', () => {
        items = items.filter((n) => n.id !== params.id);
        return new HttpResponse(null, { status: 204 });
      })();
    }),
  ];
  return {
    handlers,
    requests,
    fail: (...names: string[]) => names.forEach((n) => failing.add(n)),
    changes: () => requests.filter((r) => r.method !== 'GET'),
  };
}
