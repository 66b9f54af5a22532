import { QueryClientProvider } from '@tanstack/react-query';
import { useEffect, useState, type ReactNode } from 'react';
import { createQueryClient } from '../api';

/**
 * The query cache of the workspace: one per signed-in user (the workspace is rebuilt when the
 * user changes), cleared when it is torn down. Only the workspace's pages query, so it loads
 * with them rather than with the sign-in screen.
 */
export function QueryCache({ children }: { children: ReactNode }) {
  const [client] = useState(createQueryClient);
  useEffect(() => () => client.clear(), [client]);
  return <QueryClientProvider client={client}>{children}</QueryClientProvider>;
}
