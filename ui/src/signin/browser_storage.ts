// Web storage that may be missing or refuse writes (private modes, full quotas); every access is
// guarded so that a broken storage reads as empty instead of throwing into the sign-in screen.

export type StorageKind = 'local' | 'session';

function storageOf(kind: StorageKind): Storage | null {
  try {
    const storage = kind === 'local' ? window.localStorage : window.sessionStorage;
    storage.setItem('__test__', '1');
    storage.removeItem('__test__');
    return storage;
  } catch {
    return null;
  }
}

export function readItem(kind: StorageKind, key: string): string | null {
  try {
    return storageOf(kind)?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeItem(kind: StorageKind, key: string, value: string): void {
  try {
    storageOf(kind)?.setItem(key, value);
  } catch {
    // A full or refused storage loses only this convenience value.
  }
}

export function removeItem(kind: StorageKind, key: string): void {
  try {
    storageOf(kind)?.removeItem(key);
  } catch {
    // Nothing to remove from a storage that cannot be used.
  }
}
