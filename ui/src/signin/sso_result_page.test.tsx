import { screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { server } from '../testing/msw_server';
import { renderWithProviders } from '../testing/render';
import { SsoResultPage } from './sso_result_page';
import type { SignInAnswer } from '../auth';

const API = 'http://platform.test/api/v1';

function openResult(
  query: string,
  complete: (answer: SignInAnswer) => Promise<void> = async () => {},
) {
  const router = createMemoryRouter(
    [
      { path: '/sso/result', element: <SsoResultPage apiBase={API} complete={complete} /> },
      { path: '*', element: <p>left the result page</p> },
    ],
    { initialEntries: [`/sso/result${query}`] },
  );
  renderWithProviders(<RouterProvider router={router} />);
  return router;
}

describe('single sign-on result page', () => {
  it.each([
    ['?ok=1&reason=linked', '飞书绑定成功'],
    ['?ok=0&reason=left', '员工已离职,无权登录'],
    ['?ok=1&reason=no_email', '飞书/钉钉/企微 未返回邮箱,无法定位员工'],
    ['?ok=0&reason=made_up', 'SSO 登录失败'],
    ['', 'SSO 登录失败'],
  ])('%s shows %s', async (query, text) => {
    openResult(query);
    expect(await screen.findByText(text)).toBeInTheDocument();
  });

  it('shows the e-mail under an error and goes back to sign-in', async () => {
    const router = openResult('?ok=0&reason=not_found&email=ann%40acme.example');
    expect(await screen.findByText('ann@acme.example')).toBeInTheDocument();
    screen.getByRole('button', { name: '返回登录' }).click();
    await waitFor(() => expect(router.state.location.pathname).toBe('/login'));
  });

  it('shows "HTTP 400" for a refused exchange without a JSON body, and the message of one with it', async () => {
    server.use(
      http.post(`${API}/auth/sso/exchange`, async ({ request }) => {
        const { ticket } = (await request.json()) as { ticket: string };
        return ticket === 'plain'
          ? new HttpResponse('bad', { status: 400 })
          : HttpResponse.json({ message: 'ticket expired' }, { status: 410 });
      }),
    );
    openResult('?ok=1&ticket=plain');
    expect(await screen.findByText('HTTP 400')).toBeInTheDocument();
    openResult('?ok=1&ticket=json');
    expect(await screen.findByText('ticket expired')).toBeInTheDocument();
  });

  it('never exchanges a ticket twice, even when the result is opened again', async () => {
    let exchanges = 0;
    server.use(
      http.post(`${API}/auth/sso/exchange`, () => {
        exchanges += 1;
        return HttpResponse.json({
          access_token: 'a.b.c',
          refresh_token: 'r',
          expires_in: 3600,
          org_id: 'o',
        });
      }),
    );
    const completed: SignInAnswer[] = [];
    const complete = async (answer: SignInAnswer) => {
      completed.push(answer);
    };
    const first = openResult('?ok=1&ticket=t-once&returnTo=%2Fdone', complete);
    await waitFor(() => expect(first.state.location.pathname).toBe('/done'));
    const second = openResult('?ok=1&ticket=t-once&returnTo=%2Fdone', complete);
    await waitFor(() => expect(second.state.location.pathname).toBe('/done'));
    expect(exchanges).toBe(1);
    expect(completed).toHaveLength(2);
  });

  it('shows the error of a refused store instead of leaving', async () => {
    server.use(
      http.post(`${API}/auth/sso/exchange`, () =>
        HttpResponse.json({
          access_token: 'a.b.c',
          refresh_token: 'r',
          expires_in: 3600,
          org_id: 'o',
        }),
      ),
    );
    openResult('?ok=1&ticket=t-write', async () => {
      throw new Error('session lock busy');
    });
    expect(await screen.findByText('session lock busy')).toBeInTheDocument();
  });
});
