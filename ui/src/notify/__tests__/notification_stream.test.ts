import { createNotificationAdapter } from '../notification_adapter';
import { fakeSources, tokenHolder } from './fake_event_source';

const BASE = 'https://platform.test/api/v1';

function setup(initialToken: string | null = 'token one') {
  const sources = fakeSources();
  const token = tokenHolder(initialToken);
  const adapter = createNotificationAdapter({
    apiBase: BASE,
    getAccessToken: token.get,
    onTokenChange: token.onChange,
    createSource: sources.create,
  });
  return { sources, token, adapter };
}

describe('the live stream', () => {
  afterEach(() => vi.useRealTimers());

  it('opens once for all subscribers, with the token in the query, and closes after the last', () => {
    const { sources, adapter } = setup('a b+c');
    const first = { onNotification: vi.fn(), onUnread: vi.fn() };
    const second = { onUnread: vi.fn() };
    const stopFirst = adapter.subscribe(first);
    const stopSecond = adapter.subscribe(second);
    expect(sources.made.map((s) => s.url)).toEqual([
      `${BASE}/notifications/stream?access_token=a%20b%2Bc`,
    ]);

    sources.latest().send({ kind: 'unread', payload: { count: 3 } });
    sources.latest().send('not json');
    sources.latest().send({ kind: 'notification', payload: { id: 'n1', title: 'T' } });
    expect(first.onUnread).toHaveBeenCalledWith(3);
    expect(second.onUnread).toHaveBeenCalledWith(3);
    expect(first.onNotification).toHaveBeenCalledWith(expect.objectContaining({ id: 'n1' }));

    stopFirst();
    expect(sources.latest().closed).toBe(false);
    stopSecond();
    expect(sources.latest().closed).toBe(true);
  });

  it('reopens with the current token when the token changes', () => {
    const { sources, token, adapter } = setup('old');
    const onUnread = vi.fn();
    adapter.subscribe({ onUnread });
    sources.latest().open();

    token.set('old'); // a change notification without a new token keeps the connection
    expect(sources.made).toHaveLength(1);

    token.set('renewed');
    expect(sources.made).toHaveLength(2);
    expect(sources.made[0].closed).toBe(true);
    expect(sources.latest().url).toBe(`${BASE}/notifications/stream?access_token=renewed`);

    // Messages of the old connection are no longer delivered; the new one's are.
    sources.made[0].send({ kind: 'unread', payload: { count: 9 } });
    sources.latest().send({ kind: 'unread', payload: { count: 2 } });
    expect(onUnread.mock.calls).toEqual([[2]]);
  });

  it('waits for a token before opening and closes when the token goes', () => {
    const { sources, token, adapter } = setup(null);
    adapter.subscribe({});
    expect(sources.made).toHaveLength(0);
    token.set('fresh');
    expect(sources.open()).toHaveLength(1);
    token.set(null);
    expect(sources.open()).toHaveLength(0);
  });

  it('reopens a connection the source gave up on, after a pause', () => {
    vi.useFakeTimers();
    const { sources, token, adapter } = setup('expired');
    adapter.subscribe({});
    sources.latest().fail();
    expect(sources.open()).toHaveLength(0);
    token.set('renewed'); // a renewal does not wait for the pause
    expect(sources.open().map((s) => s.url)).toEqual([
      `${BASE}/notifications/stream?access_token=renewed`,
    ]);
    // The second refusal in a row waits twice as long as the first would have.
    sources.latest().fail();
    vi.advanceTimersByTime(3_999);
    expect(sources.open()).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(sources.open()).toHaveLength(1);
    expect(sources.made).toHaveLength(3);
  });

  it('stops retrying once nobody listens', () => {
    vi.useFakeTimers();
    const { sources, adapter } = setup('t');
    const stop = adapter.subscribe({});
    sources.latest().fail();
    stop();
    vi.advanceTimersByTime(120_000);
    expect(sources.made).toHaveLength(1);
  });
});
