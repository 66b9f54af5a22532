import { renderHook } from '@testing-library/react';
import { useRequestKey } from '../request_key';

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
