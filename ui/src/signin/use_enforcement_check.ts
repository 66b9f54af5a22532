import { useEffect, useState } from 'react';

export const ENFORCEMENT_DEBOUNCE_MS = 600;

/**
 * Whether the company must sign in by single sign-on. Asked 600 ms after the company last
 * changed; a newer change or unmounting drops the answer of an older check. Failures count as
 * not enforced.
 */
export function useEnforcementCheck(
  apiBase: string,
  company: string,
  providersConfigured: boolean,
): boolean {
  const trimmed = company.trim();
  const [enforced, setEnforced] = useState(false);
  // An empty company is not enforced at once, without waiting for any check.
  if (trimmed === '' && enforced) setEnforced(false);

  useEffect(() => {
    if (!providersConfigured || trimmed === '') return undefined;
    const controller = new AbortController();
    const timer = window.setTimeout(() => {
      fetch(`${apiBase}/auth/sso/enforce-status?company=${encodeURIComponent(trimmed)}`, {
        signal: controller.signal,
        credentials: 'omit',
      })
        .then(async (response) => {
          if (!response.ok) return false;
          const body: unknown = await response.json();
          return (
            typeof body === 'object' &&
            body !== null &&
            (body as { enforced?: unknown }).enforced === true
          );
        })
        .catch(() => false)
        .then((answer) => {
          if (!controller.signal.aborted) setEnforced(answer);
        });
    }, ENFORCEMENT_DEBOUNCE_MS);
    return () => {
      window.clearTimeout(timer);
      controller.abort();
    };
  }, [apiBase, trimmed, providersConfigured]);

  return providersConfigured && trimmed !== '' && enforced;
}
