import i18next, { type i18n as I18n } from 'i18next';
import HttpBackend from 'i18next-http-backend';
import { initReactI18next } from 'react-i18next';
import { setInterfaceLanguageSource } from './dates';
import { readStoredLanguage } from './language';
import { DEFAULT_NAMESPACE, FALLBACK_LANGUAGE, LOCALE_PATH, START_NAMESPACES } from './namespaces';

export interface InitI18nOptions {
  /** Where locale files are fetched from; the app origin's "/locales/..." by default. */
  loadPath?: string;
  /** Language to use instead of the stored one (tests). */
  language?: string;
}

/**
 * Creates and initialises the interface's translation instance. The promise settles once the
 * start namespaces are loaded (or failed to load: missing texts then fall back to keys).
 */
export async function initI18n(options: InitI18nOptions = {}): Promise<I18n> {
  const instance = i18next.createInstance();
  instance.use(HttpBackend).use(initReactI18next);
  await instance.init({
    lng: options.language ?? readStoredLanguage(),
    fallbackLng: FALLBACK_LANGUAGE,
    // Only the exact code and the fallback exist as files; no "en" or "zh" requests.
    load: 'currentOnly',
    ns: [...START_NAMESPACES],
    defaultNS: DEFAULT_NAMESPACE,
    fallbackNS: false,
    backend: { loadPath: options.loadPath ?? LOCALE_PATH },
    // React escapes rendered text itself.
    interpolation: { escapeValue: false },
    returnNull: false,
    react: { useSuspense: true },
  });
  setInterfaceLanguageSource(() => interfaceLanguage(instance));
  return instance;
}

/** The resolved interface language, as screens that format dates and numbers need it. */
export function interfaceLanguage(instance: I18n): string {
  return instance.resolvedLanguage ?? instance.language ?? FALLBACK_LANGUAGE;
}
