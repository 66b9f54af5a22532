import { http, HttpResponse } from 'msw';
import { API_BASE, ApiError } from '../../api';
import { server } from '../../testing/msw_server';
import { createNotificationAdapter } from '../notification_adapter';
import { note, notificationService } from '../../testing/handlers/notifications';

const adapter = createNotificationAdapter();

describe('the notification adapter', () => {
  it('sends each operation to its address', async () => {
    const service = notificationService([note('n1'), note('n2')]);
    server.use(...service.handlers);
    await adapter.list();
    await adapter.list({ category: 'ads', unread: true, limit: 100 });
    await adapter.markRead('n1');
    await adapter.remove('n2');
    await adapter.markAllRead();
    await adapter.clear({ onlyRead: true });
    await adapter.clear();
    expect(service.requests.map((r) => `${r.method} ${r.path}${r.search}`)).toEqual([
      'GET /notifications?limit=20',
      'GET /notifications?category=ads&unread=true&limit=100',
      'PATCH /notifications/n1/read',
      'DELETE /notifications/n2',
      'POST /notifications/read-all',
      'DELETE /notifications/clear?onlyRead=true',
      'DELETE /notifications/clear',
    ]);
  });

  it.each([
    ['a/b', 'PATCH /notifications/a%2Fb/read', 'DELETE /notifications/a%2Fb'],
    [
      '../read-all',
      'PATCH /notifications/..%2Fread-all/read',
      'DELETE /notifications/..%2Fread-all',
    ],
    ['x?y', 'PATCH /notifications/x%3Fy/read', 'DELETE /notifications/x%3Fy'],
  ])('keeps the id %s inside its own path segment', async (id, read, removed) => {
    const service = notificationService([note(id)]);
    server.use(...service.handlers);
    await adapter.markRead(id);
    await adapter.remove(id);
    expect(service.requests.map((r) => `${r.method} ${r.path}`)).toEqual([read, removed]);
  });

  it.each([
    [7, 7],
    [{ count: 4 }, 4],
    [{}, 0],
    [null, 0],
  ])('reads the unread count answer %o as %i', async (answer, expected) => {
    server.use(http.get(`${API_BASE}/notifications/unread-count`, () => HttpResponse.json(answer)));
    await expect(adapter.unreadCount()).resolves.toBe(expected);
  });

  it('defaults a list answer without members to nothing', async () => {
    server.use(http.get(`${API_BASE}/notifications`, () => HttpResponse.json({})));
    await expect(adapter.list()).resolves.toEqual({ data: [], total: 0, unread: 0 });
  });

  it('rejects with the API error of a failed call', async () => {
    const service = notificationService([note('n1')]);
    service.fail('markRead');
    server.use(...service.handlers);
    await expect(adapter.markRead('n1')).rejects.toBeInstanceOf(ApiError);
  });
});
