import type { ReactElement } from 'react';
import { MantineProvider } from '@mantine/core';
import { Notifications, notifications } from '@mantine/notifications';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render } from '@testing-library/react';
import i18next, { type i18n as I18n } from 'i18next';
import { I18nextProvider, initReactI18next } from 'react-i18next';

// jsdom lacks the layout APIs Mantine's popovers and scroll areas ask for.
if (!window.matchMedia) {
  window.matchMedia = (query: string) =>
    ({
      matches: false,
      media: query,
      onchange: null,
      addListener: () => {},
      removeListener: () => {},
      addEventListener: () => {},
      removeEventListener: () => {},
      dispatchEvent: () => false,
    }) as MediaQueryList;
}
if (!Element.prototype.scrollIntoView) {
  Element.prototype.scrollIntoView = () => {};
}
if (!('ResizeObserver' in window)) {
  class NoResizeObserver {
    observe() {}
    unobserve() {}
    disconnect() {}
  }
  Object.assign(window, { ResizeObserver: NoResizeObserver });
}

export type TestLanguage = 'en-US' | 'zh-CN';

async function createI18n(language: TestLanguage): Promise<I18n> {
  const instance = i18next.createInstance();
  instance.use(initReactI18next);
  // No locale files: the table's built-in texts are what shows, as in the shipped app.
  await instance.init({
    lng: language,
    ns: ['common'],
    defaultNS: 'common',
    resources: { [language]: { common: {} } },
    interpolation: { escapeValue: false },
  });
  return instance;
}

export async function renderWithProviders(ui: ReactElement, language: TestLanguage = 'en-US') {
  const i18n = await createI18n(language);
  const queryClient = new QueryClient({
    defaultOptions: { queries: { retry: false, gcTime: Infinity } },
  });
  const view = render(
    <I18nextProvider i18n={i18n}>
      {/* The test environment turns transitions off, so dialogs and menus open at once. */}
      <MantineProvider env="test">
        <Notifications />
        <QueryClientProvider client={queryClient}>{ui}</QueryClientProvider>
      </MantineProvider>
    </I18nextProvider>,
  );
  return { ...view, queryClient };
}

afterEach(() => {
  notifications.clean();
});
