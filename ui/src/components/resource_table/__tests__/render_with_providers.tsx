import type { ReactElement } from 'react';
import { Notifications, notifications } from '@mantine/notifications';
import { renderWithProviders as renderInProviders } from '../../../testing/render';

export type TestLanguage = 'en-US' | 'zh-CN';

/** The shared test providers plus the toast area the table reports into. */
export async function renderWithProviders(ui: ReactElement, language: TestLanguage = 'en-US') {
  return renderInProviders(
    <>
      <Notifications />
      {ui}
    </>,
    { language },
  );
}

afterEach(() => {
  notifications.clean();
});
