import { FALLBACK_LANGUAGE } from './namespaces';

export const LANGUAGE_STORAGE_KEY = 'tavrin_ads_lang';

function localStorageOrNull(): Storage | null {
  try {
    return typeof window === 'undefined' ? null : window.localStorage;
  } catch {
    return null;
  }
}

/**
 * The interface language: whatever "tavrin_ads_lang" holds, else the fallback, which is then
 * remembered so every later start reads the same value.
 */
export function readStoredLanguage(): string {
  const storage = localStorageOrNull();
  let stored: string | null;
  try {
    stored = storage?.getItem(LANGUAGE_STORAGE_KEY) ?? null;
  } catch {
    stored = null;
  }
  if (stored) return stored;
  try {
    storage?.setItem(LANGUAGE_STORAGE_KEY, FALLBACK_LANGUAGE);
  } catch {
    // A storage that refuses writes still leaves the interface in the fallback language.
  }
  return FALLBACK_LANGUAGE;
}

/** Screens that pick between Chinese and English formats ask this. */
export function isChinese(language: string | undefined): boolean {
  return (language ?? FALLBACK_LANGUAGE).startsWith('zh');
}
