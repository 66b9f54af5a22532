import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';

// The shipped locale files do not carry these keys, so the built-in texts are what shows.
const chinese = {
  saveFailed: '保存失败: {{error}}',
  clickEdit: '点击编辑',
  required: '{{field}} 必填',
  creating: '创建中...',
  created: '已创建',
  failed: '失败: {{error}}',
  actionFailed: '操作失败: {{error}}',
  loadFailed: '加载失败: {{error}}',
  retry: '重试',
  search: '搜索',
  all: '全部',
  columns: '列',
  columnSettings: '列显示设置',
  new: '新建',
  selected: '已选 {{count}} 项',
  clearSelection: '取消选择',
  actions: '操作',
  empty: '暂无数据',
  noMatches: '没有符合搜索或筛选条件的记录',
  newTitle: '新建 {{title}}',
  cancel: '取消',
  create: '创建',
  selectRow: '选择 {{id}}',
  previousPage: '上一页',
  nextPage: '下一页',
};

export type TextKey = keyof typeof chinese;

const english: Record<TextKey, string> = {
  saveFailed: 'Save failed: {{error}}',
  clickEdit: 'Click to edit',
  required: '{{field}} is required',
  creating: 'Creating…',
  created: 'Created',
  failed: 'Failed: {{error}}',
  actionFailed: 'Action failed: {{error}}',
  loadFailed: 'Load failed: {{error}}',
  retry: 'Retry',
  search: 'Search',
  all: 'All',
  columns: 'Columns',
  columnSettings: 'Visible columns',
  new: 'New',
  selected: '{{count}} selected',
  clearSelection: 'Clear selection',
  actions: 'Actions',
  empty: 'No data',
  noMatches: 'Nothing matches the search or filters',
  newTitle: 'New {{title}}',
  cancel: 'Cancel',
  create: 'Create',
  selectRow: 'Select {{id}}',
  previousPage: 'Previous page',
  nextPage: 'Next page',
};

export function defaultText(language: string | undefined, key: TextKey): string {
  return (language ?? '').startsWith('en') ? english[key] : chinese[key];
}

export type Texts = (key: TextKey, values?: Record<string, string | number>) => string;

/** Texts of the "common" namespace under "resourceList.", with the built-in defaults. */
export function useTexts(): Texts {
  const { t, i18n } = useTranslation('common');
  const language = i18n?.language;
  return useCallback(
    (key, values) =>
      t(`resourceList.${key}`, {
        ...values,
        defaultValue: defaultText(language, key),
        // React escapes rendered text; error messages must reach the user unchanged.
        interpolation: { escapeValue: false },
      }),
    [t, language],
  );
}
