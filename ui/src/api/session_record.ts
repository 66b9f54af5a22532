// Small records in session storage for work that must survive a reload of the window (running
// tasks, recoverable attempts) but not the end of the session. Storage that is full, disabled or
// holds something unreadable never breaks the page: reads answer null and writes report false.

export interface SessionRecord<T> {
  key: string;
  read(): T | null;
  /** False when the storage refused the write. */
  write(value: T): boolean;
  remove(): void;
}

function storage(): Storage | null {
  try {
    return typeof window === 'undefined' ? null : window.sessionStorage;
  } catch {
    return null;
  }
}

/**
 * The record under `key` ("tavrin:<feature>:<id>"); `accept` decides whether what is stored is
 * still a record of this kind (an older or foreign shape reads as none).
 */
export function sessionRecord<T>(
  key: string,
  accept: (value: unknown) => value is T,
): SessionRecord<T> {
  return {
    key,
    read() {
      let text: string | null;
      try {
        text = storage()?.getItem(key) ?? null;
      } catch {
        return null;
      }
      if (text === null) return null;
      try {
        const value: unknown = JSON.parse(text);
        return accept(value) ? value : null;
      } catch {
        return null;
      }
    },
    write(value) {
      try {
        const target = storage();
        if (!target) return false;
        target.setItem(key, JSON.stringify(value));
        return true;
      } catch {
        return false;
      }
    },
    remove() {
      try {
        storage()?.removeItem(key);
      } catch {
        // Nothing stored can be left behind by a storage that cannot be reached.
      }
    },
  };
}
