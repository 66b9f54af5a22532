import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { decodeTokenPayload, TokenStore } from '../auth';
import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from '../testing/fake_bridge';
import { server } from '../testing/msw_server';
import { renderWithProviders } from '../testing/render';
import { makeAccessToken } from '../testing/tokens';
import type { AccountSummary, ConfirmSwitch } from './account_switch';
import { LaunchLinkListener } from './launch_link_listener';
import { handOff } from './sign_in_flows';

const API = 'http://platform.test/api/v1';
const PEOPLE: Record<string, { displayName: string; email: string }> = {
  'u-ann': { displayName: 'Ann Operator', email: 'ann@acme.test' },
  'u-bob': { displayName: 'Bob Buyer', email: 'bob@acme.test' },
};

let host: FakeBridge;
let discarded: Array<{ bearer: string | null; refreshToken: unknown }>;

beforeEach(() => {
  host = installFakeBridge();
  discarded = [];
  server.use(
    http.get(`${API}/users/me`, ({ request }) => {
      const bearer = request.headers.get('Authorization')?.replace('Bearer ', '');
      const sub = decodeTokenPayload(bearer)?.sub;
      const person = typeof sub === 'string' ? PEOPLE[sub] : undefined;
      if (!person) return HttpResponse.json({ message: 'unknown' }, { status: 401 });
      return HttpResponse.json({ ...person, username: sub, companyName: 'Acme' });
    }),
    http.post(`${API}/auth/logout`, async ({ request }) => {
      discarded.push({
        bearer: request.headers.get('Authorization'),
        refreshToken: ((await request.json()) as { refreshToken?: unknown }).refreshToken,
      });
      return new HttpResponse(null, { status: 204 });
    }),
  );
});
afterEach(() => uninstallFakeBridge());

function linkSignsIn(sub: string) {
  const accessToken = makeAccessToken({ sub }, 'new');
  server.use(
    http.post(`${API}/auth/launcher-handoff`, () =>
      HttpResponse.json({
        access_token: accessToken,
        refresh_token: `r-${sub}`,
        expires_at: Date.now() + 3_600_000,
        org_id: 'org-1',
        scopes: ['launcher:ads:read'],
      }),
    ),
  );
  return accessToken;
}

function hostSignedIn(sub: string) {
  return host.seed({
    accessToken: makeAccessToken({ sub }, 'old'),
    refreshToken: `r-old-${sub}`,
    orgId: 'org-1',
    userKey: `${sub}:org-1`,
  });
}

describe('a handoff that would switch the signed-in user', () => {
  it.each([
    { name: 'nobody is signed in', signedIn: null, asked: false, switched: true },
    { name: 'the same user is signed in', signedIn: 'u-bob', asked: false, switched: true },
    {
      name: 'another user is signed in and the user agrees',
      signedIn: 'u-ann',
      asked: true,
      switched: true,
    },
    {
      name: 'another user is signed in and the user declines',
      signedIn: 'u-ann',
      asked: true,
      switched: false,
    },
  ])('$name', async ({ signedIn, asked, switched }) => {
    linkSignsIn('u-bob');
    const seeded = signedIn ? hostSignedIn(signedIn) : null;
    const questions: Array<[AccountSummary, AccountSummary]> = [];
    const confirm: ConfirmSwitch = async (current, next) => {
      questions.push([current, next]);
      return switched;
    };
    const store = new TokenStore({ apiBase: API });

    await expect(handOff(store, 'ticket', confirm)).resolves.toBe(switched);

    expect(questions).toHaveLength(asked ? 1 : 0);
    if (asked) {
      // Both sides are named as the service knows them, with their user keys.
      expect(questions[0]).toEqual([
        { userKey: 'u-ann:org-1', name: 'Ann Operator', company: 'Acme', email: 'ann@acme.test' },
        { userKey: 'u-bob:org-1', name: 'Bob Buyer', company: 'Acme', email: 'bob@acme.test' },
      ]);
    }
    const writes = host.commands('write_session_credential');
    if (switched) {
      expect(writes).toHaveLength(1);
      expect(writes[0].args.expectedSession).toEqual(
        seeded
          ? {
              accessToken: seeded.accessToken,
              refreshToken: seeded.refreshToken,
              userKey: seeded.userKey,
              updatedAt: seeded.updatedAt,
            }
          : undefined,
      );
      expect(store.stored()?.refreshToken).toBe('r-u-bob');
      expect(discarded).toEqual([]);
    } else {
      expect(writes).toHaveLength(0);
      expect(store.stored()).toBeNull();
      // The tokens the declined link brought are ended, not left valid.
      await waitFor(() =>
        expect(discarded).toEqual([
          { bearer: expect.stringMatching(/^Bearer h\./), refreshToken: 'r-u-bob' },
        ]),
      );
    }
  });

  it('shows the new user by name in the workspace after switching', async () => {
    linkSignsIn('u-bob');
    hostSignedIn('u-ann');
    const store = new TokenStore({ apiBase: API });
    await expect(handOff(store, 'ticket', async () => true)).resolves.toBe(true);
    expect(store.displayName()).toBe('Acme · Bob Buyer');
  });

  it('names a user the service cannot describe by their user key', async () => {
    linkSignsIn('u-carol');
    hostSignedIn('u-ann');
    let next: AccountSummary | undefined;
    await handOff(new TokenStore({ apiBase: API }), 'ticket', async (_current, asked) => {
      next = asked;
      return false;
    });
    expect(next).toEqual({ userKey: 'u-carol:org-1', name: null, company: null, email: null });
  });

  it('does not switch when the signed-in user changed while the question was open', async () => {
    linkSignsIn('u-bob');
    hostSignedIn('u-ann');
    const store = new TokenStore({ apiBase: API });
    const switched = handOff(store, 'ticket', async () => {
      hostSignedIn('u-dan');
      return true;
    });
    await expect(switched).resolves.toBe(false);
    expect(host.commands('write_session_credential')).toHaveLength(0);
    expect(host.session?.userKey).toBe('u-dan:org-1');
  });
});

describe('the switch question in the window', () => {
  function mount() {
    const store = new TokenStore({ apiBase: API });
    const afterHandoff = vi.fn();
    const router = createMemoryRouter(
      [
        {
          path: '*',
          element: (
            <LaunchLinkListener
              handoff={(ticket, confirmSwitch) => handOff(store, ticket, confirmSwitch)}
              afterHandoff={afterHandoff}
            />
          ),
        },
      ],
      { initialEntries: ['/'] },
    );
    renderWithProviders(<RouterProvider router={router} />, { language: 'en-US' });
    return { store, afterHandoff };
  }

  it.each([
    { choice: 'Switch account', switched: true },
    { choice: 'Keep the current account', switched: false },
  ])('names both users, then: $choice', async ({ choice, switched }) => {
    linkSignsIn('u-bob');
    hostSignedIn('u-ann');
    const { store, afterHandoff } = mount();
    await waitFor(() => expect(host.listenerCount('launcher-handoff')).toBe(1));
    host.emit('launcher-handoff', '0123456789abcdef0123456789abcdef01234567');

    const dialog = await screen.findByRole('dialog', { name: 'Switch to another account?' });
    expect(
      within(within(dialog).getByRole('group', { name: 'Signed in now' })).getByText(
        'Acme · Ann Operator',
      ),
    ).toBeVisible();
    expect(
      within(within(dialog).getByRole('group', { name: 'The link signs in' })).getByText(
        'Acme · Bob Buyer',
      ),
    ).toBeVisible();
    expect(within(dialog).getByText('Account ID: u-bob:org-1')).toBeVisible();
    expect(host.commands('write_session_credential')).toHaveLength(0);

    await userEvent.click(within(dialog).getByRole('button', { name: choice }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    if (switched) {
      await waitFor(() => expect(afterHandoff).toHaveBeenCalledTimes(1));
      expect(host.session?.userKey).toBe('u-bob:org-1');
      expect(store.stored()?.refreshToken).toBe('r-u-bob');
    } else {
      await waitFor(() => expect(discarded).toHaveLength(1));
      expect(afterHandoff).not.toHaveBeenCalled();
      expect(host.session?.userKey).toBe('u-ann:org-1');
    }
  });
});
