export { InsightsPanel, CAPABILITIES_POLL_MS, type InsightsPanelProps } from './insights_panel';
export { HISTORY_POLL_MS } from './execution_history';
