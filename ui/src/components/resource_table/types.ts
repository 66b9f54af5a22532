import type { ReactNode } from 'react';

export type RowId = string | number;

/** Every row carries an id: it is the row's identity for selection and rendering. */
export interface ResourceRow {
  id: RowId;
}

export type SortDirection = 'ascending' | 'descending';

export interface SortState {
  key: string;
  direction: SortDirection;
}

export type EditorKind = 'number' | 'date' | 'text';

export interface EditableColumn<T extends ResourceRow> {
  /** Input type of the in-place editor; text when absent. */
  kind?: EditorKind;
  /** Value put into the editor; the row's field when absent. */
  getValue?: (row: T) => unknown;
  isDisabled?: (row: T) => boolean;
  /** Receives the editor's text unchanged; a rejection keeps the editor open. */
  onSave: (row: T, value: string) => Promise<unknown>;
}

export interface ResourceColumn<T extends ResourceRow> {
  /** Row field shown, sorted and hidden by this column. */
  key: string;
  label: string;
  width?: number | string;
  /** false keeps the column out of sorting. */
  sortable?: boolean;
  /** What the column sorts by when it displays something other than the raw field. */
  sortValue?: (row: T) => unknown;
  /** Cell content; the field's value, or "-" when it is null or absent. */
  render?: (row: T) => ReactNode;
  editable?: EditableColumn<T>;
}

export interface ChoiceOption {
  value: string;
  label: string;
}

export interface ResourceFilter {
  key: string;
  label: string;
  options: ChoiceOption[];
}

/** The active filters: only entries with a non-empty value. */
export type ActiveFilters = Record<string, string>;

export interface BulkAction<T extends ResourceRow> {
  key: string;
  label: string;
  color?: string;
  icon?: ReactNode;
  onAction: (rows: T[]) => Promise<unknown>;
}

export interface RowActionContext {
  /** Marks every query under the table's key stale, which reloads the rows. */
  invalidate: () => Promise<void>;
}

export type FormFieldKind = 'select' | 'checkbox' | 'textarea' | 'number' | 'date' | 'text';

export type FormValue = string | number | boolean;

export type FormValues = Record<string, FormValue | undefined>;

export interface FormField {
  key: string;
  label: string;
  /** text when absent */
  kind?: FormFieldKind;
  options?: ChoiceOption[];
  /** A select with type-ahead that still accepts only listed options. */
  searchable?: boolean;
  required?: boolean;
  default?: FormValue;
  placeholder?: string;
  /** Spans both form columns. */
  full?: boolean;
}

export interface CreateForm {
  fields: FormField[];
  create: (values: Record<string, FormValue>) => Promise<unknown>;
  buttonLabel?: string;
}

export interface ResourceTableProps<T extends ResourceRow> {
  /** Heading and accessible name of the table. */
  title: string;
  /** Query-cache key of the rows; the active filters are appended to it. */
  queryKey: readonly unknown[];
  /** Receives the active filters, or nothing when none is active. */
  list: (filters?: ActiveFilters) => Promise<T[]>;
  columns: ResourceColumn<T>[];
  /** Row fields the search box looks in; no search box without them. */
  searchKeys?: string[];
  filters?: ResourceFilter[];
  /** Extra controls placed after the filters. */
  toolbar?: () => ReactNode;
  /** Lets the user hide columns, remembered per device and table. */
  columnPrefs?: boolean;
  sortable?: boolean;
  pagination?: { pageSize: number };
  selectionMode?: 'none' | 'multiple';
  bulkActions?: BulkAction<T>[];
  /** Contents of an extra last column. */
  rowActions?: (row: T, context: RowActionContext) => ReactNode;
  createForm?: CreateForm;
  /** Shown when there are no rows to show. */
  emptyContent?: ReactNode;
  /** Replaces the generic load-failure text, which carries the error's own message. */
  loadFailedText?: string;
  /** Label of the button that reads the rows again after a failed load. */
  retryText?: string;
  /** false shows a failed load at once instead of retrying it quietly first. */
  retryLoads?: boolean;
}
