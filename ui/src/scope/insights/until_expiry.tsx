import type { ReactNode } from 'react';
import { toInstant } from '../../i18n';
import { useCountdown } from '../polling';

/**
 * Shows `children` until `expiresAt`, then `expired`; already past, it shows `expired` at once.
 * Without a readable expiry nothing expires. A new expiry restarts the timer.
 */
export function UntilExpiry({
  expiresAt,
  expired,
  children,
}: {
  expiresAt: unknown;
  expired: ReactNode;
  children: ReactNode;
}) {
  const deadline = toInstant(expiresAt)?.getTime() ?? null;
  const left = useCountdown(deadline);
  return <>{left === 0 ? expired : children}</>;
}
