import { QueryClient } from '@tanstack/react-query';

/**
 * One query cache per page document, with the library's stock behaviour on purpose: failed reads
 * retry 3 times with delays of min(1000 × 2^attempt, 30000) ms, data is stale at once and
 * refetched on focus, unused entries go after 300000 ms, and mutations never retry. Pages set
 * their own options per query.
 */
export function createQueryClient(): QueryClient {
  return new QueryClient();
}
