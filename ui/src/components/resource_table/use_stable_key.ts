import { useState } from 'react';
import { hashKey } from '@tanstack/react-query';

/**
 * Pages build their query keys inline, so every render brings a new array. Keeping the first
 * array of equal content keeps the invalidate callback, and with it every memoised row, stable.
 */
export function useStableKey(queryKey: readonly unknown[]): readonly unknown[] {
  const hash = hashKey(queryKey);
  const [stable, setStable] = useState({ hash, queryKey });
  if (stable.hash !== hash) {
    setStable({ hash, queryKey });
    return queryKey;
  }
  return stable.queryKey;
}
