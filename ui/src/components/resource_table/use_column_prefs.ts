import { useCallback, useState } from 'react';
import { columnPrefsKey, readHiddenColumns, writeHiddenColumns } from './column_prefs';

export interface ColumnPrefs {
  hidden: readonly string[];
  setHidden: (hidden: string[]) => void;
}

const NOTHING_HIDDEN: readonly string[] = [];

/** Hidden columns of this table, read from and written straight to the device's storage. */
export function useColumnPrefs(queryKey: readonly unknown[], enabled: boolean): ColumnPrefs {
  const key = columnPrefsKey(queryKey);
  const [stored, setStored] = useState(() => ({ key, hidden: readHiddenColumns(key) }));
  let current = stored;
  if (stored.key !== key) {
    // Another table took this place: its own preferences apply.
    current = { key, hidden: readHiddenColumns(key) };
    setStored(current);
  }
  const setHidden = useCallback(
    (hidden: string[]) => {
      writeHiddenColumns(key, hidden);
      setStored({ key, hidden });
    },
    [key],
  );
  return { hidden: enabled ? current.hidden : NOTHING_HIDDEN, setHidden };
}
