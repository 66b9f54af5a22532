import { QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { createTestQueryClient } from '../../testing/render';
import type { NotificationAdapter } from '../notification_adapter';
import { UNREAD_COUNT_KEY, useUnreadCount } from '../use_unread_count';

async function renderCounter() {
  const adapter = { unreadCount: () => Promise.resolve(5) } as unknown as NotificationAdapter;
  const client = createTestQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  const { result } = renderHook(() => useUnreadCount(adapter), { wrapper });
  await waitFor(() => expect(result.current.count).toBe(5));
  return { counter: () => result.current, stored: () => client.getQueryData(UNREAD_COUNT_KEY) };
}

describe('the unread counter', () => {
  it('takes one off after a confirmed read when the service said nothing meanwhile', async () => {
    const { counter, stored } = await renderCounter();
    const noted = counter().note();
    act(() => counter().lessOneSince(noted));
    expect(stored()).toBe(4);
  });

  it('keeps the count the stream reported while the read was under way', async () => {
    const { counter, stored } = await renderCounter();
    const noted = counter().note();
    act(() => counter().set(4));
    act(() => counter().lessOneSince(noted));
    expect(stored()).toBe(4);
  });

  it('never goes below zero', async () => {
    const { counter, stored } = await renderCounter();
    act(() => counter().set(0));
    const noted = counter().note();
    act(() => counter().lessOneSince(noted));
    expect(stored()).toBe(0);
  });
});
