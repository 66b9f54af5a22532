import type { Notification } from './notification_types';

export interface Category {
  key: string;
  /** Key in the "common" namespace; `fallback` shows when it has no text. */
  labelKey?: string;
  fallback: string;
  color: string;
  background: string;
}

const row = (key: string, fallback: string, color: string, background: string): Category => ({
  key,
  labelKey: `notifyCategory.${key}`,
  fallback,
  color,
  background,
});

/** The product areas of the platform whose notifications reach every desktop app. */
export const BUILT_IN_CATEGORIES: readonly Category[] = [
  row('system', '系统', '#475569', '#f1f5f9'),
  row('security', '安全', '#b91c1c', '#fee2e2'),
  row('account', '账号', '#0369a1', '#e0f2fe'),
  row('organization', '组织', '#4338ca', '#e0e7ff'),
  row('billing', '账单', '#a16207', '#fef3c7'),
  row('approval', '审批', '#7c3aed', '#ede9fe'),
  row('task', '任务', '#0f766e', '#ccfbf1'),
  row('update', '版本更新', '#15803d', '#dcfce7'),
  row('ads', '广告', '#c2410c', '#ffedd5'),
  row('automation', '自动化', '#0e7490', '#cffafe'),
  row('report', '报表', '#1d4ed8', '#dbeafe'),
  row('seller', '店铺', '#be185d', '#fce7f3'),
  row('product', '商品', '#9333ea', '#f3e8ff'),
  row('inventory', '库存', '#4d7c0f', '#ecfccb'),
  row('order', '订单', '#b45309', '#fef3c7'),
  row('logistics', '物流', '#0891b2', '#ecfeff'),
  row('finance', '财务', '#047857', '#d1fae5'),
  row('marketing', '营销', '#db2777', '#fdf2f8'),
  row('ai', '智能助手', '#6d28d9', '#f5f3ff'),
];

/** The built-in table followed by a product's own entries; a later key replaces an earlier one. */
export function categoryTable(extra: readonly Category[] = []): Map<string, Category> {
  const table = new Map<string, Category>();
  for (const entry of [...BUILT_IN_CATEGORIES, ...extra]) table.set(entry.key, entry);
  return table;
}

const DEFAULT_TABLE = categoryTable();

/** The notification's `category`, else its whole `type`, else the part of `type` before the first ".". */
export function categoryOf(
  notification: Pick<Notification, 'category' | 'type'>,
  table: Map<string, Category> = DEFAULT_TABLE,
): Category | null {
  const type = notification.type;
  const candidates = [notification.category, type, type.split('.')[0]];
  for (const key of candidates) {
    if (key) {
      const entry = table.get(key);
      if (entry) return entry;
    }
  }
  return null;
}
