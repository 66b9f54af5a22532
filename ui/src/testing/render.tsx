import { MantineProvider } from '@mantine/core';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render, type RenderOptions } from '@testing-library/react';
import i18next, { type i18n as I18n } from 'i18next';
import type { ReactElement, ReactNode } from 'react';
import { I18nextProvider, initReactI18next } from 'react-i18next';
import { ALL_NAMESPACES, DEFAULT_NAMESPACE, FALLBACK_LANGUAGE } from '../i18n';
import { readLocaleFile } from './handlers/locales';

/** A translation instance with the shipped locale files, ready at once (no backend). */
export function createTestI18n(language: string = FALLBACK_LANGUAGE): I18n {
  const instance = i18next.createInstance();
  const resources: Record<string, Record<string, Record<string, unknown>>> = {};
  for (const lng of new Set([language, FALLBACK_LANGUAGE])) {
    resources[lng] = {};
    for (const ns of ALL_NAMESPACES) resources[lng][ns] = readLocaleFile(lng, ns) ?? {};
  }
  instance.use(initReactI18next);
  void instance.init({
    lng: language,
    fallbackLng: FALLBACK_LANGUAGE,
    ns: [...ALL_NAMESPACES],
    defaultNS: DEFAULT_NAMESPACE,
    resources,
    initAsync: false,
    interpolation: { escapeValue: false },
  });
  return instance;
}

export function createTestQueryClient(): QueryClient {
  return new QueryClient({ defaultOptions: { queries: { retry: false, gcTime: Infinity } } });
}

export interface ProviderOptions extends Omit<RenderOptions, 'wrapper'> {
  language?: string;
  queryClient?: QueryClient;
}

/** Renders inside translations, the component kit and a fresh query cache. */
export function renderWithProviders(ui: ReactElement, options: ProviderOptions = {}) {
  const { language, queryClient = createTestQueryClient(), ...rest } = options;
  const i18n = createTestI18n(language);
  const wrapper = ({ children }: { children: ReactNode }) => (
    <I18nextProvider i18n={i18n}>
      <MantineProvider env="test">
        <QueryClientProvider client={queryClient}>{children}</QueryClientProvider>
      </MantineProvider>
    </I18nextProvider>
  );
  return { ...render(ui, { wrapper, ...rest }), i18n, queryClient };
}
