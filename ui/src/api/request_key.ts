import { useState } from 'react';

/** A fresh request key: the service answers a repeated key with its first answer. */
export function newRequestKey(): string {
  return crypto.randomUUID();
}

/** Field values as compared for "the same submission": members in sorted order. */
export function submissionText(fields: unknown): string {
  return JSON.stringify(fields, (_key, value: unknown) =>
    value && typeof value === 'object' && !Array.isArray(value)
      ? Object.fromEntries(Object.entries(value).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)))
      : value,
  );
}

/**
 * The request key of a form: kept while the submitted fields stay the same, so a retry of the
 * same submission is recognised, and replaced as soon as they change, so a different submission
 * is never taken for the earlier one.
 */
export function useRequestKey(fields: unknown): string {
  const text = submissionText(fields);
  const [current, setCurrent] = useState(() => ({ text, key: newRequestKey() }));
  if (current.text === text) return current.key;
  // Adjusting state while rendering: the new key is used from this render on.
  const next = { text, key: newRequestKey() };
  setCurrent(next);
  return next.key;
}

/** The expected versions of versioned rows: each id mapped to the `updatedAt` it was loaded with. */
export function expectedVersions(
  rows: ReadonlyArray<{ id: string | number; updatedAt?: string | null }>,
): Record<string, string | null> {
  return Object.fromEntries(rows.map((row) => [String(row.id), row.updatedAt ?? null]));
}

/** A request id as the portfolio service takes it: 21 hexadecimal characters of a random UUID. */
export function newRequestId(): string {
  return crypto.randomUUID().replace(/-/g, '').slice(0, 21);
}
