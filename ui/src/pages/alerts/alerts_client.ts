import { apiRequest, path, readList, withQuery } from '../../api';

/** An alert rule as the ads service stores it; `threshold` travels as the text typed. */
export interface AlertRule {
  id?: string;
  ruleName: string;
  metric: string;
  operator: string;
  threshold: string;
  windowHours: number;
  level: string;
  enabled: boolean;
  channel?: string | null;
  accountId?: string | null;
}

export const ALERT_CONFIGS_KEY = 'alert-configs';

/** The account's alert rules; GET "/ads/alert-configs". */
export async function fetchAlertConfigs(accountId: string): Promise<AlertRule[]> {
  return readList<AlertRule>(await apiRequest(withQuery('/ads/alert-configs', { accountId })));
}

/** Creates the rule, or updates it when it has an id; the scope's account goes with every save. */
export function saveAlertConfig(rule: AlertRule, accountId: string): Promise<AlertRule> {
  const body = JSON.stringify({ ...rule, accountId });
  return rule.id
    ? apiRequest<AlertRule>(path`/ads/alert-configs/${rule.id}`, { method: 'PATCH', body })
    : apiRequest<AlertRule>('/ads/alert-configs', { method: 'POST', body });
}

export function deleteAlertConfig(id: string): Promise<unknown> {
  return apiRequest(path`/ads/alert-configs/${id}`, { method: 'DELETE' });
}
