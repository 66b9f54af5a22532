export { ResourceTable } from './resource_table';
export { columnPrefsKey, COLUMN_PREFS_PREFIX } from './column_prefs';
export { rowsQueryKey } from './active_filters';
export type {
  ActiveFilters,
  BulkAction,
  ChoiceOption,
  CreateForm,
  EditableColumn,
  EditorKind,
  FormField,
  FormFieldKind,
  FormValue,
  ResourceColumn,
  ResourceFilter,
  ResourceRow,
  ResourceTableProps,
  RowActionContext,
  RowId,
} from './types';
export { errorMessage } from './error_message';
