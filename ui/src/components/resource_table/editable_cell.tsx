import { type KeyboardEvent, type ReactNode, useRef, useState } from 'react';
import { TextInput } from '@mantine/core';
import { notifications } from '@mantine/notifications';
import { errorMessage } from './error_message';
import classes from './resource_table.module.css';
import { editorText, fieldValue } from './row_fields';
import type { Texts } from './texts';
import type { EditableColumn, ResourceRow } from './types';

interface EditableCellProps<T extends ResourceRow> {
  row: T;
  columnKey: string;
  label: string;
  editable: EditableColumn<T>;
  invalidate: () => Promise<void>;
  /** The tooltip, translated once per table rather than once per cell. */
  hint: string;
  texts: Texts;
  children: ReactNode;
}

type EditorState = { phase: 'closed' } | { phase: 'open' | 'saving'; draft: string };

/** A cell shown as clickable text that turns into an input; Enter or leaving saves, Escape cancels. */
export function EditableCell<T extends ResourceRow>(props: EditableCellProps<T>) {
  const { row, columnKey, label, editable, invalidate, hint, texts, children } = props;
  const [state, setState] = useState<EditorState>({ phase: 'closed' });
  // Set while a save runs or the editor is closing: the blur that follows Enter or Escape, and a
  // second save while one runs, are ignored.
  const busy = useRef(false);
  const inputRef = useRef<HTMLInputElement>(null);

  const original = editorText(
    editable.getValue ? editable.getValue(row) : fieldValue(row, columnKey),
  );

  if (state.phase === 'closed') {
    return (
      <button
        type="button"
        className={classes.editable}
        title={hint}
        onClick={() => {
          busy.current = false;
          setState({ phase: 'open', draft: original });
        }}
      >
        {children}
      </button>
    );
  }

  const close = () => {
    busy.current = true;
    setState({ phase: 'closed' });
  };

  const save = async (draft: string) => {
    if (busy.current) return;
    if (draft === original) {
      close();
      return;
    }
    busy.current = true;
    setState({ phase: 'saving', draft });
    try {
      await editable.onSave(row, draft);
      close();
      void invalidate();
    } catch (error) {
      busy.current = false;
      notifications.show({
        color: 'red',
        message: texts('saveFailed', { error: errorMessage(error) }),
      });
      setState({ phase: 'open', draft });
      requestAnimationFrame(() => inputRef.current?.focus());
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      void save(event.currentTarget.value);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      if (!busy.current) close();
    }
  };

  return (
    <TextInput
      ref={inputRef}
      size="xs"
      aria-label={label}
      type={editable.kind ?? 'text'}
      value={state.draft}
      disabled={state.phase === 'saving'}
      autoFocus
      onChange={(event) => setState({ phase: 'open', draft: event.currentTarget.value })}
      onKeyDown={onKeyDown}
      onBlur={(event) => void save(event.currentTarget.value)}
    />
  );
}
