import { renderHook } from '@testing-library/react';
import { expectedVersions, submissionText, useRequestKey } from '../request_key';

it('keeps the request key while the fields stay the same and replaces it when they change', () => {
  const { result, rerender } = renderHook(({ fields }) => useRequestKey(fields), {
    initialProps: { fields: { budget: 12, ids: ['c1'] } as unknown },
  });
  const first = result.current;
  expect(first).toMatch(/^[0-9a-f-]{36}$/);
  rerender({ fields: { ids: ['c1'], budget: 12 } });
  expect(result.current).toBe(first);
  rerender({ fields: { ids: ['c1'], budget: 13 } });
  const second = result.current;
  expect(second).not.toBe(first);
  // Going back to earlier fields is a new submission too: the earlier one may have been applied.
  rerender({ fields: { ids: ['c1'], budget: 12 } });
  expect(result.current).not.toBe(second);
  expect(result.current).not.toBe(first);
});

describe('request keys and versions', () => {
  it('compares submissions whatever the member order', () => {
    expect(submissionText({ b: 1, a: { d: 2, c: 3 } })).toBe(
      submissionText({ a: { c: 3, d: 2 }, b: 1 }),
    );
    expect(submissionText({ a: 1 })).not.toBe(submissionText({ a: 2 }));
  });

  it('maps each row to the version it was loaded with', () => {
    expect(
      expectedVersions([
        { id: 'c1', updatedAt: '2026-01-01T00:00:00Z' },
        { id: 2, updatedAt: null },
        { id: 'c3' },
      ]),
    ).toEqual({ c1: '2026-01-01T00:00:00Z', '2': null, c3: null });
  });
});
