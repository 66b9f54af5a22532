import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { useState } from 'react';
import { API_BASE } from '../../api';
import { STORAGE_KEYS } from '../../auth';
import { presetRange } from '../../i18n';
import { makeRecord } from '../../testing/tokens';
import { renderWithProviders } from '../../testing/render';
import { server } from '../../testing/msw_server';
import { useAdsScope } from '../ads_scope_context';
import { defaultRange } from '../derive_scope';
import { ScopeBar } from '../scope_bar';
import { ScopeKeyed } from '../scope_keyed';
import { scopedTab, scopeHandlers, shownQuery } from './scope_fixtures';

function ScopeProbe() {
  const { scope, scopeError, isScopeReady, profiles, scopedQueryKey, canManage, canRead } =
    useAdsScope();
  return (
    <dl>
      <dd data-testid="scope">{JSON.stringify(scope)}</dd>
      <dd data-testid="error">{scopeError?.message ?? 'none'}</dd>
      <dd data-testid="ready">{String(isScopeReady)}</dd>
      <dd data-testid="profiles">{profiles.map((p) => p.id).join(',')}</dd>
      <dd data-testid="rights">{`manage:${canManage} read:${canRead}`}</dd>
      <dd data-testid="key">{JSON.stringify(scopedQueryKey(['campaigns'], [1]).slice(2))}</dd>
    </dl>
  );
}

// Deadlines, not expectations of speed: Mantine renders slowly in jsdom on a busy machine.
const LOADED = { timeout: 8000 };

const address = () => shownQuery(screen.getByTestId('location').textContent);

describe('the advertising scope of a tab', { timeout: 30_000 }, () => {
  it('cannot be used outside its provider', () => {
    const Bare = () => {
      useAdsScope();
      return null;
    };
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => render(<Bare />)).toThrow('useAdsScope requires AdsScopeProvider');
  });

  it('derives the scope from the query and the account that names its profile', async () => {
    const { handlers, profileRequests } = scopeHandlers();
    server.use(...handlers);
    renderWithProviders(scopedTab('/sp?adAccountId=acct-1&attributionWindow=3d', <ScopeProbe />));
    await waitFor(() => expect(screen.getByTestId('ready')).toHaveTextContent('true'), LOADED);
    const scope = JSON.parse(screen.getByTestId('scope').textContent ?? '{}');
    expect(scope).toEqual({
      platform: 'amazon',
      adAccountId: 'acct-1',
      profileId: '461',
      marketplaceId: 'ATVPDKIKX0DER',
      currency: 'USD',
      timezone: 'America/Los_Angeles',
      ...defaultRange('America/Los_Angeles'),
      attributionWindow: '7d',
    });
    expect(screen.getByTestId('profiles')).toHaveTextContent(/^461$/);
    expect(screen.getByTestId('key')).toHaveTextContent('["campaigns",1]');
    expect(profileRequests).toEqual(['acct-1']);
  });

  it.each([
    [['ads:campaign:read'], 'manage:false read:true'],
    [['ads:campaign:manage', 'ads:report:read'], 'manage:true read:false'],
  ])('answers what the signed-in user may do with campaigns (%j)', async (scopes, rights) => {
    sessionStorage.setItem(STORAGE_KEYS.tokens, JSON.stringify(makeRecord({ scopes })));
    server.use(...scopeHandlers().handlers);
    renderWithProviders(scopedTab('/sp', <ScopeProbe />));
    expect(await screen.findByTestId('rights', {}, LOADED)).toHaveTextContent(rights);
  });

  it('never asks for the profiles of an account the user cannot see', async () => {
    const { handlers, profileRequests } = scopeHandlers();
    server.use(...handlers);
    renderWithProviders(scopedTab('/sp?adAccountId=acct-9', <ScopeProbe />));
    await waitFor(
      () => expect(screen.getByTestId('error')).toHaveTextContent('Invalid advertising account'),
      LOADED,
    );
    expect(screen.getByTestId('ready')).toHaveTextContent('false');
    expect(profileRequests).toEqual([]);
  });

  it.each([
    ['an account that names its profile', '/sp?adAccountId=acct-1', '461'],
    ['a chosen profile with its own marketplace', '/sp?adAccountId=acct-2&profileId=901', '901'],
  ])(
    'rebuilds a keyed page when the user changes the scope, not when the lists arrive (%s)',
    async (_case, start, profile) => {
      server.use(...scopeHandlers().handlers);
      let mounts = 0;
      function Page() {
        const [id] = useState(() => ++mounts);
        const { setScope, isScopeReady, activeProfile, scope } = useAdsScope();
        return (
          <>
            <span data-testid="mount">{id}</span>
            <span data-testid="state">{`${isScopeReady} ${activeProfile?.id ?? ''} ${scope.timezone}`}</span>
            <button onClick={() => setScope({ attributionWindow: '14d' })}>window</button>
          </>
        );
      }
      renderWithProviders(
        scopedTab(
          start,
          <ScopeKeyed>
            <Page />
          </ScopeKeyed>,
        ),
      );
      // The lists bring the time zone, currency, marketplace and profile: derived, not chosen.
      await waitFor(
        () => expect(screen.getByTestId('state')).toHaveTextContent(`true ${profile} `),
        LOADED,
      );
      expect(screen.getByTestId('state')).not.toHaveTextContent('null');
      expect(screen.getByTestId('mount')).toHaveTextContent('1');
      await userEvent.click(screen.getByRole('button', { name: 'window' }));
      await waitFor(() => expect(screen.getByTestId('mount')).toHaveTextContent('2'), LOADED);
      expect(address().attributionWindow).toBe('14d');
    },
  );
});

describe('the scope bar', { timeout: 30_000 }, () => {
  it('changes account, profile and attribution through the tab query', async () => {
    const user = userEvent.setup();
    server.use(...scopeHandlers().handlers);
    renderWithProviders(
      scopedTab(
        '/sp?adAccountId=acct-1&campaignId=5&page=2&from=2026-01-01&to=2026-01-07',
        <ScopeBar onConnect={() => {}} />,
      ),
      { language: 'en-US' },
    );
    expect(await screen.findByText('Profile ready', {}, LOADED)).toBeInTheDocument();
    expect(screen.getByText('USD · America/Los_Angeles')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Manage accounts' })).toBeInTheDocument();
    // The boxes show a chosen value one commit after the choice arrives: wait for what is read.
    await waitFor(
      () =>
        expect(screen.getByRole('combobox', { name: 'Ad account' })).toHaveValue(
          'Northwind Home Ads',
        ),
      LOADED,
    );
    await waitFor(
      () =>
        expect(screen.getByRole('combobox', { name: 'Profile' })).toHaveValue('US · ATVPDKIKX0DER'),
      LOADED,
    );
    expect(screen.getByRole('button', { name: 'Date range' })).toHaveTextContent(
      'Custom 01-01 — 01-07',
    );

    // The second account has no name: it is offered by its id.
    await user.click(screen.getByRole('combobox', { name: 'Ad account' }));
    await user.click(await screen.findByRole('option', { name: 'acct-2' }, LOADED));
    await waitFor(
      () =>
        expect(address()).toEqual({ adAccountId: 'acct-2', from: '2026-01-01', to: '2026-01-07' }),
      LOADED,
    );
    expect(await screen.findByText('Connected (no profile)', {}, LOADED)).toBeInTheDocument();

    // Choosing the chosen account again keeps it: only the clear button empties the choice.
    await user.click(screen.getByRole('combobox', { name: 'Ad account' }));
    await user.click(await screen.findByRole('option', { name: 'acct-2' }, LOADED));
    await waitFor(() => expect(screen.queryByRole('listbox')).toBeNull(), LOADED);
    expect(address().adAccountId).toBe('acct-2');

    await user.click(screen.getByRole('combobox', { name: 'Profile' }));
    const listbox = await screen.findByRole('listbox', {}, LOADED);
    expect(
      within(listbox)
        .getAllByRole('option')
        .map((o) => o.textContent),
    ).toEqual(['UK · A1F83G8C2ARO7P · seller', 'DE · vendor']);
    await user.click(within(listbox).getByRole('option', { name: 'DE · vendor' }));
    await waitFor(() => expect(address().profileId).toBe('902'), LOADED);
    expect(await screen.findByText('Profile ready', {}, LOADED)).toBeInTheDocument();

    await user.click(screen.getByRole('combobox', { name: 'Attribution window' }));
    await user.click(await screen.findByRole('option', { name: '30 days' }, LOADED));
    await waitFor(() => expect(address().attributionWindow).toBe('30d'), LOADED);
  });

  it('sets the dates of a preset in the scope time zone and names the preset', async () => {
    const user = userEvent.setup();
    server.use(...scopeHandlers().handlers);
    renderWithProviders(scopedTab('/sp?adAccountId=acct-2', <ScopeBar />), { language: 'zh-CN' });
    const button = await screen.findByRole('button', { name: '日期范围' }, LOADED);
    await waitFor(() => expect(button).toHaveTextContent(/^近 7 天/), LOADED);
    await user.click(button);
    expect(
      await screen.findByText(/站点报表日期；近 N 天为已结束的自然日$/, {}, LOADED),
    ).toBeInTheDocument();
    await user.click(screen.getByRole('tab', { name: '近 30 天' }));
    const expected = presetRange('30d', 'Europe/London');
    await waitFor(() => expect(address()).toMatchObject({ ...expected }), LOADED);
    expect(button).toHaveTextContent(/^近 30 天/);
    expect(screen.queryByRole('tab', { name: '近 30 天' })).not.toBeInTheDocument();
  });

  it('locks a fixed attribution window and offers to connect without accounts', async () => {
    server.use(...scopeHandlers([]).handlers);
    const connect = vi.fn();
    renderWithProviders(
      scopedTab('/sp', <ScopeBar onConnect={connect} fixedAttributionWindow="14d" />),
      { language: 'en-US' },
    );
    expect(await screen.findByText('No account connected', {}, LOADED)).toBeInTheDocument();
    expect(screen.getByRole('combobox', { name: 'Attribution window' })).toHaveValue('14 days');
    expect(screen.getByRole('combobox', { name: 'Attribution window' })).toBeDisabled();
    expect(screen.getByRole('combobox', { name: 'Ad account' })).toBeDisabled();
    expect(screen.getByText('— · —')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Connect ad account' }));
    expect(connect).toHaveBeenCalledOnce();
  });

  it('shows a failed accounts request as its API error', async () => {
    server.use(
      http.get(`${API_BASE}/ads/accounts`, () =>
        HttpResponse.json({ message: 'down' }, { status: 503 }),
      ),
    );
    renderWithProviders(scopedTab('/sp', <ScopeBar showReportingFilters={false} />));
    expect(
      await screen.findByText('API 503 /ads/accounts: {"message":"down"}', {}, LOADED),
    ).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: '日期范围' })).not.toBeInTheDocument();
  });
});
