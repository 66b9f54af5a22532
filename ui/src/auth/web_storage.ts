export type StorageKind = 'local' | 'session';

const PROBE_KEY = '__test__';

/** The storage, or null when it is missing or fails a write-and-remove probe. */
export function usableStorage(kind: StorageKind): Storage | null {
  try {
    if (typeof window === 'undefined') return null;
    const storage = kind === 'local' ? window.localStorage : window.sessionStorage;
    storage.setItem(PROBE_KEY, PROBE_KEY);
    storage.removeItem(PROBE_KEY);
    return storage;
  } catch {
    return null;
  }
}

export function readItem(kind: StorageKind, key: string): string | null {
  try {
    return usableStorage(kind)?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeItem(kind: StorageKind, key: string, value: string): void {
  try {
    usableStorage(kind)?.setItem(key, value);
  } catch {
    // A full or refused storage leaves the in-memory state as the only copy.
  }
}

export function removeItem(kind: StorageKind, key: string): void {
  try {
    usableStorage(kind)?.removeItem(key);
  } catch {
    // Nothing to remove from a storage that cannot be used.
  }
}

/** Writes the value, or removes the key when the value is null. */
export function restoreItem(kind: StorageKind, key: string, value: string | null): void {
  if (value === null) removeItem(kind, key);
  else writeItem(kind, key, value);
}
