import { act, renderHook } from '@testing-library/react';
import { ENFORCEMENT_DEBOUNCE_MS, useEnforcementCheck } from './use_enforcement_check';

const API = 'http://platform.test/api/v1';

describe('enforcement check', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function answering(enforcedFor: string[]) {
    return vi.spyOn(globalThis, 'fetch').mockImplementation(async (input) => {
      const company = new URL(String(input)).searchParams.get('company') ?? '';
      return Response.json({ enforced: enforcedFor.includes(company) });
    });
  }

  it('asks once, 600 ms after the company stops changing, without credentials', async () => {
    const fetch = answering(['acme']);
    const { result, rerender } = renderHook(
      ({ company }) => useEnforcementCheck(API, company, true),
      {
        initialProps: { company: 'a' },
      },
    );
    rerender({ company: 'ac' });
    rerender({ company: ' acme ' });
    await act(() => vi.advanceTimersByTimeAsync(ENFORCEMENT_DEBOUNCE_MS - 1));
    expect(fetch).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(String(fetch.mock.calls[0][0])).toBe(`${API}/auth/sso/enforce-status?company=acme`);
    expect(fetch.mock.calls[0][1]).toMatchObject({ credentials: 'omit' });
    expect(result.current).toBe(true);

    // An empty company is not enforced at once.
    rerender({ company: '  ' });
    expect(result.current).toBe(false);
  });

  it('drops the answer of a check overtaken by newer input, and counts failures as not enforced', async () => {
    let release: (response: Response) => void = () => {};
    vi.spyOn(globalThis, 'fetch')
      .mockImplementationOnce(() => new Promise<Response>((done) => (release = done)))
      .mockRejectedValueOnce(new TypeError('Failed to fetch'));
    const { result, rerender } = renderHook(
      ({ company }) => useEnforcementCheck(API, company, true),
      {
        initialProps: { company: 'acme' },
      },
    );
    await act(() => vi.advanceTimersByTimeAsync(ENFORCEMENT_DEBOUNCE_MS));
    rerender({ company: 'acme2' });
    await act(async () => release(Response.json({ enforced: true })));
    expect(result.current).toBe(false);
    await act(() => vi.advanceTimersByTimeAsync(ENFORCEMENT_DEBOUNCE_MS));
    expect(result.current).toBe(false);
  });

  it('never asks when no provider is configured', async () => {
    const fetch = answering(['acme']);
    renderHook(() => useEnforcementCheck(API, 'acme', false));
    await act(() => vi.advanceTimersByTimeAsync(ENFORCEMENT_DEBOUNCE_MS * 2));
    expect(fetch).not.toHaveBeenCalled();
  });
});
