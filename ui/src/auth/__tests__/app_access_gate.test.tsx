import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { delay, HttpResponse } from 'msw';
import type { ReactNode } from 'react';
import { appAccessHandler, logoutHandler } from '../../testing/handlers/auth';
import { server } from '../../testing/msw_server';
import { makeRecord } from '../../testing/tokens';
import { ACCESS_RETRY_MS, AppAccessGate, TokenStore, useAccessRecheck } from '..';

const API = 'https://platform.test/api/v1';

async function renderSignedIn(children: ReactNode = <p>workspace</p>) {
  const store = new TokenStore({ apiBase: API, navigate: vi.fn(), mockAuth: false });
  await store.store(makeRecord(), { write: 'local-only' });
  render(<AppAccessGate store={store}>{children}</AppAccessGate>);
  return store;
}

// Stands in for the workspace: says whether the gate reports an unconfirmed re-check.
function Workspace() {
  const { unconfirmed } = useAccessRecheck();
  return <p>{unconfirmed ? 'workspace, access unconfirmed' : 'workspace'}</p>;
}

const approve = () => HttpResponse.json({ productId: 'ads', authorized: true });

/** Answers the access checks in order; the last answer repeats. */
function answerChecks(...answers: Array<() => Response | Promise<Response>>) {
  let calls = 0;
  server.use(
    appAccessHandler(() => {
      calls += 1;
      return answers[Math.min(calls, answers.length) - 1]();
    }, API),
  );
  return () => calls;
}

const fakeTimers = () =>
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
const settle = () => act(() => vi.advanceTimersByTimeAsync(0));

afterEach(() => vi.useRealTimers());

describe('app-access gate', () => {
  it('lets a signed-out user through to the sign-in screen', async () => {
    render(
      <AppAccessGate store={new TokenStore({ apiBase: API })}>
        <p>sign-in</p>
      </AppAccessGate>,
    );
    expect(await screen.findByText('sign-in')).toBeInTheDocument();
  });

  it('shows the app once the platform approves, with the token and organisation sent', async () => {
    const seen: Headers[] = [];
    server.use(
      appAccessHandler(({ request }) => {
        seen.push(request.headers);
        return HttpResponse.json({ productId: 'ads', authorized: true });
      }, API),
    );
    await renderSignedIn();
    expect(screen.getByRole('heading', { name: '正在验证应用授权' })).toBeInTheDocument();
    expect(await screen.findByText('workspace')).toBeInTheDocument();
    expect(seen[0].get('authorization')).toMatch(/^Bearer h\./);
    expect(seen[0].get('x-enterprise-id')).toBe('org-1');
  });

  it.each([
    [
      'a 403',
      () => HttpResponse.json({}, { status: 403 }),
      '当前账号未获授权使用此应用，请联系管理员单独授权。',
    ],
    ['a 500', () => HttpResponse.json({}, { status: 500 }), '暂时无法验证应用授权，请重试。'],
    [
      'another product id',
      () => HttpResponse.json({ productId: 'launcher', authorized: true }),
      '应用授权验证失败，请重试。',
    ],
  ])('refuses on %s', async (_name, answer, message) => {
    server.use(appAccessHandler(answer, API));
    await renderSignedIn();
    expect(await screen.findByRole('alert')).toHaveTextContent(message);
    expect(screen.getByRole('heading', { name: '无法进入此应用' })).toBeInTheDocument();
    expect(screen.queryByText('workspace')).not.toBeInTheDocument();
  });

  it('times out after 10 seconds, and "重新检查" starts a new check', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
    let calls = 0;
    server.use(
      appAccessHandler(async () => {
        calls += 1;
        if (calls === 1) await delay('infinite');
        return HttpResponse.json({ productId: 'ads', authorized: true });
      }, API),
    );
    await renderSignedIn();
    await act(() => vi.advanceTimersByTimeAsync(0)); // initialised; the check is running
    expect(calls).toBe(1);
    await act(() => vi.advanceTimersByTimeAsync(9_999));
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(screen.getByRole('alert')).toHaveTextContent('应用授权验证超时，请重试。');
    vi.useRealTimers();
    await userEvent.click(screen.getByRole('button', { name: '重新检查' }));
    expect(await screen.findByText('workspace')).toBeInTheDocument();
    expect(calls).toBe(2);
  });

  // Once the user is in, only the platform's own no may close the app: open tabs and unsaved
  // edits must survive a re-check that could not be made.
  it.each([
    ['a 500', () => HttpResponse.json({}, { status: 500 }), 0],
    ['a 503', () => HttpResponse.json({}, { status: 503 }), 0],
    ['a network failure', () => HttpResponse.error(), 0],
    ['no answer in time', () => delay('infinite').then(approve), 10_000],
  ])('keeps the app after a re-check with %s, says so and retries', async (_n, failing, wait) => {
    fakeTimers();
    const calls = answerChecks(approve, failing, approve);
    await renderSignedIn(<Workspace />);
    await settle();
    expect(screen.getByText('workspace')).toBeInTheDocument();

    act(() => void window.dispatchEvent(new Event('focus')));
    await settle();
    await act(() => vi.advanceTimersByTimeAsync(wait));
    expect(calls()).toBe(2);
    expect(screen.getByText('workspace, access unconfirmed')).toBeInTheDocument();
    expect(screen.queryByRole('heading')).not.toBeInTheDocument();

    await act(() => vi.advanceTimersByTimeAsync(ACCESS_RETRY_MS));
    expect(calls()).toBe(3);
    expect(screen.getByText('workspace')).toBeInTheDocument();
  });

  it.each([
    [
      'a 403',
      () => HttpResponse.json({}, { status: 403 }),
      '当前账号未获授权使用此应用，请联系管理员单独授权。',
    ],
    [
      'authorized false',
      () => HttpResponse.json({ productId: 'ads', authorized: false }),
      '应用授权验证失败，请重试。',
    ],
  ])('closes the app when a re-check answers %s', async (_name, refusal, message) => {
    fakeTimers();
    answerChecks(approve, refusal);
    await renderSignedIn(<Workspace />);
    await settle();
    expect(screen.getByText('workspace')).toBeInTheDocument();
    act(() => void window.dispatchEvent(new Event('focus')));
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent(message);
    expect(screen.queryByText(/^workspace/)).not.toBeInTheDocument();
  });

  it('keeps the app while the same user is re-checked after the scopes changed', async () => {
    fakeTimers();
    const calls = answerChecks(approve, () => delay('infinite').then(approve));
    const store = await renderSignedIn(<Workspace />);
    await settle();
    const previous = store.stored()!;
    await act(() =>
      store.store({ ...previous, scopes: [...(previous.scopes ?? []), 'ads:report:read'] }),
    );
    await settle();
    expect(calls()).toBe(2);
    expect(screen.getByText('workspace')).toBeInTheDocument();
  });

  it('signs out from the refusal to the document itself, which the desktop window serves', async () => {
    server.use(appAccessHandler(() => HttpResponse.json({}, { status: 403 }), API));
    server.use(logoutHandler(API).handler);
    const navigate = vi.fn();
    const store = new TokenStore({ apiBase: API, navigate, mockAuth: false });
    await store.store(makeRecord(), { write: 'local-only' });
    render(
      <AppAccessGate store={store}>
        <p>workspace</p>
      </AppAccessGate>,
    );
    await userEvent.click(await screen.findByRole('button', { name: '退出当前账号' }));
    await vi.waitFor(() => expect(navigate).toHaveBeenCalledWith('/'));
    expect(store.stored()).toBeNull();
  });
});
