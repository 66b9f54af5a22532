import { act, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { HttpResponse } from 'msw';
import { AppAccessGate, TokenStore } from '../auth';
import { appAccessHandler } from '../testing/handlers/auth';
import { server } from '../testing/msw_server';
import { renderWithProviders } from '../testing/render';
import { makeRecord } from '../testing/tokens';
import { AccessNotice } from './access_notice';

const API = 'https://platform.test/api/v1';

describe('access notice', () => {
  it.each([
    ['zh-CN', '暂时无法确认应用授权，当前工作不受影响，稍后自动重试。', '立即重试'],
    ['en-US', 'Your access to this app could not be confirmed just now.', 'Check now'],
  ])(
    'in %s, tells that a re-check failed and checks again on request',
    async (lng, note, button) => {
      const answers = [200, 503, 200];
      server.use(
        appAccessHandler(() => {
          const status = answers.shift() ?? 200;
          return HttpResponse.json({ productId: 'ads', authorized: true }, { status });
        }, API),
      );
      const store = new TokenStore({ apiBase: API, navigate: vi.fn(), mockAuth: false });
      await store.store(makeRecord(), { write: 'local-only' });
      renderWithProviders(
        <AppAccessGate store={store}>
          <p>open tabs</p>
          <AccessNotice />
        </AppAccessGate>,
        { language: lng },
      );
      expect(await screen.findByText('open tabs')).toBeInTheDocument();
      expect(screen.queryByRole('status')).not.toBeInTheDocument();

      act(() => void window.dispatchEvent(new Event('focus')));
      expect(await screen.findByRole('status')).toHaveTextContent(note);
      expect(screen.getByText('open tabs')).toBeInTheDocument();

      await userEvent.click(screen.getByRole('button', { name: button }));
      await vi.waitFor(() => expect(screen.queryByRole('status')).not.toBeInTheDocument());
      expect(answers).toEqual([]);
    },
  );
});
