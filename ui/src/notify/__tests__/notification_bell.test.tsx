import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { act } from 'react';
import { server } from '../../testing/msw_server';
import { renderWithProviders } from '../../testing/render';
import { createNotificationAdapter } from '../notification_adapter';
import { NotificationBell } from '../notification_bell';
import type { Notification } from '../notification_types';
import { fakeSources } from './fake_event_source';
import { note, notificationService } from '../../testing/handlers/notifications';

// Renders of the modal and popover are slow on a loaded machine; outcomes are what count.

function setup(items: Notification[], unreadCount?: number) {
  const service = notificationService(items, unreadCount);
  server.use(...service.handlers);
  const sources = fakeSources();
  const adapter = createNotificationAdapter({
    getAccessToken: () => 'token',
    onTokenChange: () => () => undefined,
    createSource: sources.create,
  });
  const onNavigate = vi.fn();
  renderWithProviders(<NotificationBell adapter={adapter} onNavigate={onNavigate} />);
  const push = (n: Notification) =>
    act(() => sources.latest().send({ kind: 'notification', payload: n }));
  return { service, sources, push, onNavigate, user: userEvent.setup() };
}

const bell = () => screen.getByRole('button', { name: '消息' });
const banner = () => screen.queryByRole('status');

describe('the notification bell', () => {
  it('shows the unread count as a badge, "99+" above 99', async () => {
    setup([note('n1')], 150);
    await waitFor(() => expect(bell()).toHaveTextContent('99+'));
  });

  it('announces a new notification once; a seen id only updates the list', async () => {
    const { push, user, service } = setup([note('n1'), note('n9', { severity: 'critical' })]);
    await waitFor(() => expect(bell()).toHaveTextContent('2'));

    push(note('n2', { title: 'Budget low', severity: 'warning' }));
    expect(within(banner()!).getByRole('button', { name: 'Budget low' })).toBeVisible();

    // The popover's list is loaded from the service and takes the banner's place.
    await user.click(bell());
    const popover = await screen.findByRole('dialog', { name: '消息' });
    await within(popover).findByRole('button', { name: /^Title n1/ });
    expect(banner()).toBeNull();
    push(note('n1', { title: 'Title n1 edited' }));
    expect(within(popover).getByRole('button', { name: /^Title n1 edited/ })).toBeVisible();
    await user.click(bell());
    await waitFor(() => expect(screen.queryByRole('dialog', { name: '消息' })).toBeNull());

    // Its ids count as seen: another copy of one brings no banner, a new id does.
    push(note('n1', { title: 'Title n1 again' }));
    expect(banner()).toBeNull();
    push(note('n3', { title: 'Fresh news' }));
    expect(banner()).toHaveTextContent('Fresh news');

    await user.click(bell());
    const reopened = await screen.findByRole('dialog', { name: '消息' });
    // There are alerts, so the messages tab shows the messages only.
    expect(within(reopened).getByRole('tab', { name: '消息', selected: true })).toBeVisible();
    expect(within(reopened).queryByRole('button', { name: /^Title n9/ })).toBeNull();
    expect(service.changes()).toEqual([]);
  });

  it('opens the centre from the banner, marking read on click but not on Enter', async () => {
    const { push, user, service } = setup([]);
    push(note('n5', { title: 'Report ready', data: { accountId: 'acct-1', link: '/reports/sp' } }));
    await user.click(within(banner()!).getByRole('button', { name: 'Report ready' }));
    const centre = await screen.findByRole('dialog', { name: '消息中心' });
    const detail = within(centre).getByRole('region', { name: 'Report ready' });
    expect(within(detail).getByRole('rowheader', { name: 'accountId' })).toBeVisible();
    expect(within(detail).queryByRole('rowheader', { name: 'link' })).toBeNull();
    await waitFor(() =>
      expect(service.changes()).toEqual([
        { method: 'PATCH', path: '/notifications/n5/read', search: '' },
      ]),
    );
    await user.keyboard('{Escape}');
    await waitFor(() => expect(screen.queryByRole('dialog', { name: '消息中心' })).toBeNull());

    push(note('n6', { title: 'Second' }));
    within(banner()!).getByRole('button', { name: 'Second' }).focus();
    await user.keyboard('{Enter}');
    expect(await screen.findByRole('region', { name: 'Second' })).toBeVisible();
    expect(service.changes()).toHaveLength(1);
  });

  it('marks all read from the popover, and leaves everything as it was when that fails', async () => {
    const { user, service } = setup([note('a'), note('b', { severity: 'critical' })]);
    await waitFor(() => expect(bell()).toHaveTextContent('2'));
    await user.click(bell());
    const popover = await screen.findByRole('dialog', { name: '消息' });
    await within(popover).findByRole('tab', { name: '预警' });

    service.fail('markAllRead');
    await user.click(within(popover).getByRole('button', { name: '全部已读' }));
    await waitFor(() => expect(service.changes()).toHaveLength(1));
    expect(bell()).toHaveTextContent('2');
  });

  it('works through the centre: filters, detail, link, delete and clear', async () => {
    const { user, service, onNavigate } = setup([
      note('a', { title: 'Alert A', severity: 'warning', data: { link: '/ad-accounts' } }),
      note('b', { title: 'Message B' }),
      note('c', { title: 'Old C', isRead: true }),
    ]);
    await user.click(bell());
    await user.click(await screen.findByRole('button', { name: '查看全部 →' }));
    const centre = await screen.findByRole('dialog', { name: '消息中心' });
    await within(centre).findByRole('tab', { name: '全部 3' });
    expect(within(centre).getByText('2 未读')).toBeVisible();
    expect(within(centre).getByRole('tab', { name: '未读 2' })).toBeVisible();
    await user.click(within(centre).getByRole('tab', { name: '预警 1' }));
    expect(within(centre).getAllByRole('listitem')).toHaveLength(1);

    await user.click(within(centre).getByRole('button', { name: /^Alert A/ }));
    const link = within(centre).getByRole('link', { name: '前往处理' });
    expect(link).toHaveAttribute('href', '/ad-accounts');
    expect(within(centre).getByText('1 未读')).toBeVisible();
    await user.click(link);
    expect(onNavigate).toHaveBeenCalledWith('/ad-accounts');
    await waitFor(() => expect(screen.queryByRole('dialog', { name: '消息中心' })).toBeNull());

    await user.click(bell());
    await user.click(await screen.findByRole('button', { name: '查看全部 →' }));
    const again = await screen.findByRole('dialog', { name: '消息中心' });
    await within(again).findByRole('tab', { name: '全部 3' });
    await user.click(within(again).getByRole('button', { name: '删除 Message B' }));
    await within(again).findByRole('tab', { name: '全部 2' });
    await user.click(within(again).getByRole('button', { name: '清空' }));
    expect(await within(again).findByText('暂无消息')).toBeVisible();
    expect(within(again).getByText('已全部读完')).toBeVisible();
    expect(service.changes().map((r) => `${r.method} ${r.path}`)).toEqual([
      'PATCH /notifications/a/read',
      'DELETE /notifications/b',
      'DELETE /notifications/clear',
    ]);
  });
});
