import { QueryClient, QueryClientProvider, useQuery } from '@tanstack/react-query';
import { act, render, renderHook, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState, type ReactNode } from 'react';
import { server } from '../../testing/msw_server';
import { renderWithProviders } from '../../testing/render';
import { useAdsScope } from '../ads_scope_context';
import { pollInterval, ScopeChangedError, usePolling, useScopeGuard } from '../polling';
import { TabSeamsContext } from '../tab_seams';
import { scopedTab, scopeHandlers } from './scope_fixtures';

type Task = { state: 'running' | 'done' };
const isDone = (task: Task | undefined) => task?.state === 'done';

function setWindowHidden(hidden: boolean) {
  Object.defineProperty(document, 'visibilityState', {
    configurable: true,
    get: () => (hidden ? 'hidden' : 'visible'),
  });
  document.dispatchEvent(new Event('visibilitychange'));
}

afterEach(() => {
  setWindowHidden(false);
  vi.useRealTimers();
});

describe('pollInterval', () => {
  it.each([
    ['polls while shown and running', {}, true, { state: 'running' }, 5000],
    ['polls before the first answer', {}, true, undefined, 5000],
    ['stops at a terminal state', {}, true, { state: 'done' }, false],
    ['pauses while hidden', {}, false, { state: 'running' }, false],
    ['is off when disabled', { enabled: false }, true, { state: 'running' }, false],
  ] as const)('%s', (_case, extra, shown, data, expected) => {
    expect(pollInterval({ intervalMs: 5000, isTerminal: isDone, ...extra }, shown, data)).toBe(
      expected,
    );
  });
});

describe('usePolling', () => {
  it('follows the tab and the window', () => {
    let tabShown = true;
    const wrapper = ({ children }: { children: ReactNode }) => (
      <TabSeamsContext.Provider value={{ tabShown, openTab: null, guardClose: null }}>
        {children}
      </TabSeamsContext.Provider>
    );
    const { result, rerender } = renderHook(
      () => usePolling<Task>({ intervalMs: 5000, isTerminal: isDone }),
      { wrapper },
    );
    const running = { state: { data: { state: 'running' } as Task } };
    expect(result.current.refetchInterval(running)).toBe(5000);
    tabShown = false;
    rerender();
    expect(result.current.refetchInterval(running)).toBe(false);
    tabShown = true;
    rerender();
    act(() => setWindowHidden(true));
    expect(result.current.refetchInterval(running)).toBe(false);
    act(() => setWindowHidden(false));
    expect(result.current.refetchInterval(running)).toBe(5000);
    expect(result.current.refetchIntervalInBackground).toBe(false);
  });

  it('asks again on the interval only while the tab is shown, and ends at the terminal state', async () => {
    vi.useFakeTimers();
    const answers: Task[] = [{ state: 'running' }, { state: 'running' }, { state: 'done' }];
    const fetchTask = vi.fn(async () => answers[Math.min(fetchTask.mock.calls.length - 1, 2)]);
    function TaskView() {
      const task = useQuery({
        queryKey: ['ads-task'],
        queryFn: fetchTask,
        ...usePolling<Task>({ intervalMs: 5000, isTerminal: isDone }),
      });
      return <output>{task.data?.state ?? 'loading'}</output>;
    }
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    const view = (tabShown: boolean) => (
      <QueryClientProvider client={client}>
        <TabSeamsContext.Provider value={{ tabShown, openTab: null, guardClose: null }}>
          <TaskView />
        </TabSeamsContext.Provider>
      </QueryClientProvider>
    );
    const { rerender, unmount } = render(view(true));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(fetchTask).toHaveBeenCalledTimes(1);

    rerender(view(false));
    await act(() => vi.advanceTimersByTimeAsync(20_000));
    expect(fetchTask).toHaveBeenCalledTimes(1);

    rerender(view(true));
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(fetchTask).toHaveBeenCalledTimes(2);
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(fetchTask).toHaveBeenCalledTimes(3);
    // The cache tells its observers on the next turn of the (fake) clock.
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(screen.getByRole('status')).toHaveTextContent('done');
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(fetchTask).toHaveBeenCalledTimes(3);

    unmount();
    client.clear();
  });
});

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => {
    resolve = done;
  });
  return { promise, resolve };
}

const LOADED = { timeout: 8000 };

describe('answers that arrive after the scope changed', { timeout: 30_000 }, () => {
  it('never show in the page and reject a guarded submission', async () => {
    server.use(...scopeHandlers().handlers);
    const late = deferred<string>();
    const lateSubmission = deferred<string>();
    const asked: string[] = [];
    const guarded: string[] = [];
    function Page() {
      const { scope, scopedQueryKey, setScope } = useAdsScope();
      const guard = useScopeGuard();
      const [started] = useState(() => {
        guard(lateSubmission.promise).then(
          (answer) => guarded.push(`kept ${answer}`),
          (error: unknown) =>
            guarded.push(error instanceof ScopeChangedError ? 'dropped' : 'other'),
        );
        return true;
      });
      const window = scope.attributionWindow;
      const figures = useQuery({
        queryKey: scopedQueryKey(['figures']),
        queryFn: () => {
          asked.push(window);
          return window === '7d' ? late.promise : Promise.resolve(`figures of ${window}`);
        },
        ...usePolling<string>({ intervalMs: 60_000 }),
      });
      return (
        <>
          <output data-testid="figures">{figures.data ?? 'loading'}</output>
          <button
            type="button"
            disabled={!started}
            onClick={() => setScope({ attributionWindow: '30d' })}
          >
            30 days
          </button>
        </>
      );
    }
    renderWithProviders(scopedTab('/sp?adAccountId=acct-2', <Page />));
    await waitFor(() => expect(asked).toContain('7d'), LOADED);

    await userEvent.click(screen.getByRole('button', { name: '30 days' }));
    await waitFor(
      () => expect(screen.getByTestId('figures')).toHaveTextContent('figures of 30d'),
      LOADED,
    );
    late.resolve('figures of 7d');
    lateSubmission.resolve('receipt');
    await waitFor(() => expect(guarded).toEqual(['dropped']), LOADED);
    expect(screen.getByTestId('figures')).toHaveTextContent('figures of 30d');
  });
});
