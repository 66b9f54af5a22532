import { apiRequest, path, readList, withQuery } from '../../api';

/** One task of an ad account's alert inbox. */
export interface AlertTask {
  id: string;
  severity?: string | null;
  message?: string | null;
  entityKind?: string | null;
  entityId?: string | null;
  createdAt?: string | null;
  status?: string | null;
  metric?: string | null;
  metricValue?: number | string | null;
  threshold?: number | string | null;
  ruleId?: string | null;
}

export const ALERT_INBOX_KEY = 'alert-inbox';

/** The account's latest 500 tasks; GET "/ads/alert-inbox". */
export async function fetchAlertInbox(accountId: string): Promise<AlertTask[]> {
  return readList<AlertTask>(await apiRequest(withQuery('/ads/alert-inbox', { accountId })));
}

export type TaskDisposition = 'resolved' | 'ignored' | 'open';

/** Resolves, ignores or reopens one task, with the operator's note. */
export function disposeAlertTask(
  id: string,
  status: TaskDisposition,
  reason: string,
): Promise<AlertTask> {
  return apiRequest<AlertTask>(path`/ads/alert-inbox/${id}`, {
    method: 'PATCH',
    body: JSON.stringify({ status, reason }),
  });
}
