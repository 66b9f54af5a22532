import { useQueryClient } from '@tanstack/react-query';
import { createContext, useCallback, useContext } from 'react';
import {
  AI_ACTION_HISTORY_KEY,
  bodyMessage,
  CAMPAIGN_DETAIL_KEY,
  type ActionExecution,
} from '../../api';
import { scopedQueryKeyOf } from '../derive_scope';
import type { AdsScope } from '../scope_types';

/** What every part of one panel shares: the campaign and the scope it works on. */
export interface InsightTarget {
  campaignId: string;
  scope: AdsScope;
  scopeKey: string;
  canManage: boolean;
}

export const InsightTargetContext = createContext<InsightTarget | null>(null);

export function useInsightTarget(): InsightTarget {
  const target = useContext(InsightTargetContext);
  if (!target) throw new Error('Insight parts need their panel');
  return target;
}

export const historyKey = (target: InsightTarget) =>
  scopedQueryKeyOf(target.scopeKey, [
    AI_ACTION_HISTORY_KEY,
    target.scope.adAccountId,
    target.campaignId,
  ]);

/**
 * After any preview, execution or reconciliation: the campaign's execution history and every
 * cached view of the campaign detail, in whichever scope it was read, are read again.
 */
export function useInvalidateCampaign(): () => Promise<void> {
  const client = useQueryClient();
  const { campaignId } = useInsightTarget();
  return useCallback(
    () =>
      client.invalidateQueries({
        predicate: ({ queryKey }) =>
          queryKey.includes(campaignId) &&
          (queryKey.includes(AI_ACTION_HISTORY_KEY) || queryKey.includes(CAMPAIGN_DETAIL_KEY)),
      }),
    [client, campaignId],
  );
}

/** The service's own message when its body has one, else the error's. */
export function failureText(error: unknown): string {
  return bodyMessage(error) ?? (error instanceof Error ? error.message : String(error));
}

export const STATUS_KEY: Record<ActionExecution['status'], string> = {
  pending: 'action.status.pending',
  unknown: 'action.status.unknown',
  succeeded: 'action.status.succeeded',
  rejected: 'action.status.rejected',
  reconciled_match: 'action.status.reconciled_match',
  reconciled_different: 'action.status.reconciled_different',
};
