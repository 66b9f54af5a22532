import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../api';
import { installFakeBridge, uninstallFakeBridge } from '../testing/fake_bridge';
import { server } from '../testing/msw_server';
import { createTestI18n } from '../testing/render';
import { makeAccessToken } from '../testing/tokens';
import { AppRoot } from './app_root';

afterEach(uninstallFakeBridge);

// The whole window loads its lazy parts first; on a busy machine that outlasts the default wait.
const WINDOW_WAIT = { timeout: 10_000 };

describe('the window from start to sign-in', () => {
  it('shows the error of a sign-in whose host write failed, on the sign-in screen', async () => {
    const host = installFakeBridge();
    server.use(
      http.post(`${API_BASE}/auth/headless-login`, () =>
        HttpResponse.json({
          access_token: makeAccessToken({ sub: 'ann' }),
          refresh_token: 'r1',
          expires_in: 3600,
          org_id: 'org-1',
          scopes: ['launcher:ads:read'],
        }),
      ),
      http.get(`${API_BASE}/auth/sso/enforce-status`, () => HttpResponse.json({ enforced: false })),
    );
    render(<AppRoot translations={Promise.resolve(createTestI18n())} />);
    await userEvent.type(await screen.findByLabelText('公司名称', {}, WINDOW_WAIT), 'acme');
    await userEvent.type(screen.getByLabelText('用户名'), 'ann');
    await userEvent.type(screen.getByLabelText('密码'), 'pw');
    host.failNext('write_session_credential', 'session io: disk full');
    await userEvent.click(screen.getByRole('button', { name: '登录' }));

    expect(await screen.findByText('session io: disk full', {}, WINDOW_WAIT)).toBeInTheDocument();
    expect(screen.getByLabelText('公司名称')).toHaveValue('acme');
    expect(sessionStorage.getItem('tavrin_tokens')).toBeNull();
  });

  it('shows the error of a single sign-on whose host write failed, on the result page', async () => {
    const host = installFakeBridge();
    host.answerNext('take_pending_sso_results', () => ['ok=1&ticket=t-write-fails']);
    host.failNext('write_session_credential', 'session io: disk full');
    server.use(
      http.post(`${API_BASE}/auth/sso/exchange`, () =>
        HttpResponse.json({
          access_token: makeAccessToken({ sub: 'ann' }),
          refresh_token: 'r1',
          expires_in: 3600,
          org_id: 'org-1',
          scopes: ['launcher:ads:read'],
          email: 'ann@acme.test',
        }),
      ),
    );
    render(<AppRoot translations={Promise.resolve(createTestI18n())} />);
    expect(await screen.findByText('session io: disk full', {}, WINDOW_WAIT)).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '返回登录' })).toBeInTheDocument();
    expect(sessionStorage.getItem('tavrin_tokens')).toBeNull();
  });
});
