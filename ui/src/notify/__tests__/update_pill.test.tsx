import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { API_BASE, PLATFORM_ORIGIN } from '../../api';
import { server } from '../../testing/msw_server';
import { renderWithProviders } from '../../testing/render';
import { checkForUpdate, SKIP } from '../update_check';
import { UpdatePill } from '../update_pill';

const TRAIN_URL = `${PLATFORM_ORIGIN}/api/v1/platform/release-train/current`;

function train(components: Array<Record<string, unknown>>, status = 200) {
  const seen: Array<{ url: string; headers: Headers }> = [];
  server.use(
    http.get(TRAIN_URL, ({ request }) => {
      seen.push({ url: request.url, headers: request.headers });
      return HttpResponse.json({ train: '2026.12', components }, { status });
    }),
  );
  return seen;
}

const ads = (fields: Record<string, unknown>) => ({
  component: 'ads',
  componentType: 'desktop',
  enforcement: 'optional',
  ...fields,
});

const config = (installed: string | null) => ({
  productId: 'ads',
  apiBase: `${API_BASE}/`,
  getAccessToken: () => 'tok',
  installedVersion: () => Promise.resolve(installed),
});

describe('the update check', () => {
  it('asks the release train of the stable channel with only the bearer token', async () => {
    const seen = train([ads({ version: '0.3.0' })]);
    await expect(checkForUpdate(config('0.1.4'))).resolves.toEqual({
      tier: 'optional',
      version: '0.3.0',
      train: '2026.12',
    });
    expect(seen[0].url).toBe(`${TRAIN_URL}?channel=stable`);
    expect(seen[0].headers.get('authorization')).toBe('Bearer tok');
    expect(seen[0].headers.get('x-enterprise-id')).toBeNull();
  });

  it.each([
    ['no token', { getAccessToken: () => null }, [ads({ version: '9.0.0' })], SKIP],
    ['only the service entry', {}, [ads({ version: '9.0.0', componentType: 'service' })], SKIP],
    ['no entry for the product', {}, [ads({ component: 'seller', version: '9.0.0' })], SKIP],
    ['an up-to-date install', {}, [ads({ version: '0.1.4' })], null],
  ])('with %s answers %s', async (_, overrides, components, expected) => {
    train(components);
    await expect(checkForUpdate({ ...config('0.1.4'), ...overrides })).resolves.toBe(expected);
  });

  it('clears the state when the release train fails', async () => {
    train([], 503);
    await expect(checkForUpdate(config('0.1.4'))).resolves.toBeNull();
  });
});

describe('the update pill', () => {
  it('stays hidden without a newer version', async () => {
    const seen = train([ads({ version: '0.1.0' })]);
    renderWithProviders(<UpdatePill {...config('0.1.4')} />);
    await waitFor(() => expect(seen).toHaveLength(1));
    expect(screen.queryByRole('button')).toBeNull();
  });

  it('names a forced upgrade and opens the launcher link in place of the page', async () => {
    train([ads({ version: '1.3.0', minVersion: '1.2.5' })]);
    const openInPlace = vi.fn();
    renderWithProviders(<UpdatePill {...config('1.2.2')} openInPlace={openInPlace} />);
    const pill = await screen.findByRole('button', { name: '升级 ads 到 1.3.0' });
    expect(pill).toHaveTextContent('升级必需 1.3.0');
    expect(pill).toHaveAttribute('data-tier', 'forced');
    await userEvent.click(pill);
    expect(openInPlace).toHaveBeenCalledWith('tavrin-launcher://product/ads?action=upgrade');
    expect(pill).toHaveAttribute('data-loading');
    await waitFor(() => expect(pill).not.toHaveAttribute('data-loading'));
  });

  it('offers a recommended upgrade as "可升级"', async () => {
    train([ads({ version: '1.3.0', enforcement: 'recommended' })]);
    renderWithProviders(<UpdatePill {...config('1.2.2')} />);
    expect(await screen.findByRole('button', { name: '升级 ads 到 1.3.0' })).toHaveTextContent(
      '可升级 1.3.0',
    );
  });
});
