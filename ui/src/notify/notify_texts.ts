import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';

/** Keys of the "common" namespace and the built-in texts shown when the locale has none. */
export const NOTIFY_TEXTS = {
  notifications: '消息',
  markAllRead: '全部已读',
  msgTab: '消息',
  alertTab: '预警',
  noNotifications: '暂无消息',
  viewAll: '查看全部 →',
  loading: '加载中…',
  unread: '未读',
  allCaughtUp: '已全部读完',
  clearAll: '清空',
  all: '全部',
  goTo: '前往处理',
  delete: '删除',
  close: '关闭',
  viewDetails: '查看详情',
  save: '保存',
  cancel: '取消',
  'avatar.change': '更换头像',
  'avatar.preview': '预览',
  'avatar.gallery': '预设画廊',
  'avatar.upload': '上传图片',
  'avatar.uploadHint': '点击选择图片 · JPG/PNG ≤2MB',
  'avatar.people': '人物',
  'avatar.abstract': '抽象',
} as const;

export type NotifyTextKey = keyof typeof NOTIFY_TEXTS;

/**
 * Looks a text up in "common", falling back to the built-in Chinese text. The centre's heading
 * shares the bell's key with a text of its own, hence the optional default.
 */
export function useNotifyText(): (key: NotifyTextKey, builtIn?: string) => string {
  const { t } = useTranslation('common');
  return useCallback(
    (key: NotifyTextKey, builtIn?: string) =>
      t(key, { defaultValue: builtIn ?? NOTIFY_TEXTS[key] }),
    [t],
  );
}

/** A category's label: its key looked up with the fallback as default. */
export function useLabel(): (labelKey: string | undefined, fallback: string) => string {
  const { t } = useTranslation('common');
  return useCallback(
    (labelKey: string | undefined, fallback: string) =>
      labelKey ? t(labelKey, { defaultValue: fallback }) : fallback,
    [t],
  );
}
