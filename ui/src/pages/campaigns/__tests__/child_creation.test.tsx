import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { API_BASE } from '../../../api';
import { demoAccountHandlers } from '../../../testing/handlers/accounts';
import { campaign, campaignService } from '../../../testing/handlers/campaigns';
import {
  adGroup,
  childCreationService,
  type CreationAnswer,
} from '../../../testing/handlers/child_creation';
import { server } from '../../../testing/msw_server';
import { LOADED, MANAGER, renderWorkbench } from './render_workbench';

const SCOPE = 'adAccountId=us-1&from=2026-01-01&to=2026-01-07';
const KEYWORDS = `/sp?${SCOPE}&view=targeting`;
const RIGHTS = [...MANAGER, 'ads:campaign:delete', 'ads:ad-group:manage', 'ads:ad-group:delete'];

function serve(options: Parameters<typeof childCreationService>[0] = {}) {
  const service = childCreationService({ groups: [adGroup()], ...options });
  server.use(
    ...demoAccountHandlers(),
    ...campaignService([campaign({ id: 'cmp-1', campaignName: 'Towels' })]).handlers,
    ...service.handlers,
    http.get(`${API_BASE}/ads/keywords`, () => HttpResponse.json([])),
  );
  return service;
}

/** The local attempt records of the window, by key. */
function records(): Record<string, string> {
  const found: Record<string, string> = {};
  for (let i = 0; i < sessionStorage.length; i += 1) {
    const key = sessionStorage.key(i) ?? '';
    if (key.startsWith('["ads-child-attempt"')) found[key] = sessionStorage.getItem(key) ?? '';
  }
  return found;
}

const posts = (service: ReturnType<typeof serve>) =>
  service.requests.filter((request) => request.method === 'POST');

async function createKeyword(text = 'bath towel') {
  const user = userEvent.setup();
  await user.click(await screen.findByRole('button', { name: 'New' }, LOADED));
  const dialog = await screen.findByRole('dialog');
  await user.click(within(dialog).getByRole('combobox', { name: /Parent ad group/ }));
  await user.click(await screen.findByRole('option', { name: /Core group · Towels/ }));
  await user.type(within(dialog).getByRole('textbox', { name: /Keyword/ }), text);
  await user.click(within(dialog).getByRole('combobox', { name: /Match type/ }));
  await user.click(await screen.findByRole('option', { name: 'exact' }));
  await user.click(within(dialog).getByRole('button', { name: 'Create' }));
  return user;
}

beforeEach(() => sessionStorage.clear());

// Each case renders the whole workbench, some twice: more than the default budget on a busy machine.
const SLOW = { timeout: 60_000 };

describe('recoverable keyword creation', SLOW, () => {
  it.each<[string, CreationAnswer, boolean]>([
    [
      'a 422 refusal drops the record',
      () => HttpResponse.json({ message: 'bad' }, { status: 422 }),
      false,
    ],
    ['a 500 keeps it', () => HttpResponse.json({ message: 'down' }, { status: 500 }), true],
    [
      'a 422 whose status is unknown keeps it',
      () => HttpResponse.json({ message: 'late', status: 'unknown' }, { status: 422 }),
      true,
    ],
    [
      'a 502 whose status is rejected drops it',
      () => HttpResponse.json({ message: 'no', status: 'rejected' }, { status: 502 }),
      false,
    ],
  ])('%s', async (_case, answer, kept) => {
    const service = serve({ answer });
    renderWorkbench(KEYWORDS, RIGHTS);
    await createKeyword();
    await waitFor(() => expect(posts(service)).toHaveLength(1));
    const sent = posts(service)[0].body ?? {};
    expect(sent).toMatchObject({
      adGroupId: 'agp-100001',
      keywordText: 'bath towel',
      matchType: 'exact',
      campaignType: 'sponsoredProducts',
      isNegative: false,
    });
    expect(sent.requestKey).toEqual(expect.any(String));
    expect(await screen.findByText(/^Failed: /, {}, LOADED)).toBeInTheDocument();
    if (kept) {
      expect(
        await screen.findByText('Unresolved creation request', {}, LOADED),
      ).toBeInTheDocument();
      expect(Object.values(records()).map((text) => JSON.parse(text) as unknown)).toEqual([sent]);
      expect(screen.queryByRole('button', { name: 'New' })).not.toBeInTheDocument();
    } else {
      expect(records()).toEqual({});
      expect(screen.queryByText('Unresolved creation request')).not.toBeInTheDocument();
    }
  });

  it('shows an open request after a reload and settles it with Check result', async () => {
    let down = true;
    const service = serve({
      answer: () => (down ? HttpResponse.json({ message: 'timeout' }, { status: 504 }) : undefined),
    });
    const first = renderWorkbench(KEYWORDS, RIGHTS);
    await createKeyword();
    await screen.findByText('Unresolved creation request', {}, LOADED);
    const sent = posts(service)[0].body ?? {};
    first.unmount();

    down = false;
    const user = userEvent.setup();
    renderWorkbench(KEYWORDS, RIGHTS);
    expect(await screen.findByText('Unresolved creation request', {}, LOADED)).toBeInTheDocument();
    expect(screen.getByText(`bath towel · ${String(sent.requestKey)}`)).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'New' })).not.toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Check result' }));
    expect(await screen.findByRole('button', { name: 'New' }, LOADED)).toBeInTheDocument();
    expect(posts(service)[1].body).toEqual({ ...sent, checkOnly: true });
    expect(records()).toEqual({});
  });

  it('refuses an Amazon id that is not 1 to 19 digits and sends nothing', async () => {
    const service = serve({
      answer: () => HttpResponse.json({ message: 'timeout' }, { status: 504 }),
    });
    renderWorkbench(KEYWORDS, RIGHTS);
    const user = await createKeyword();
    await screen.findByText('Unresolved creation request', {}, LOADED);
    const field = screen.getByRole('textbox', { name: 'Amazon entity ID' });
    for (const id of ['12345678901234567890', '12ab']) {
      await user.clear(field);
      await user.type(field, id);
      await user.click(screen.getByRole('button', { name: 'Verify and recover' }));
      expect(await screen.findByText('Enter a valid Amazon entity ID')).toBeInTheDocument();
    }
    expect(posts(service)).toHaveLength(1);
    await user.clear(field);
    await user.type(field, '8123456789');
    await user.click(screen.getByRole('button', { name: 'Verify and recover' }));
    await waitFor(() => expect(posts(service)).toHaveLength(2));
    expect(posts(service)[1].body).toMatchObject({ reconcilePlatformId: '8123456789' });
  });

  it('counts an unreadable record as none', async () => {
    serve({ answer: () => HttpResponse.json({ message: 'timeout' }, { status: 504 }) });
    const first = renderWorkbench(KEYWORDS, RIGHTS);
    await createKeyword();
    await screen.findByText('Unresolved creation request', {}, LOADED);
    first.unmount();
    for (const key of Object.keys(records())) sessionStorage.setItem(key, '{not json');
    renderWorkbench(KEYWORDS, RIGHTS);
    expect(await screen.findByRole('button', { name: 'New' }, LOADED)).toBeInTheDocument();
    expect(screen.queryByText('Unresolved creation request')).not.toBeInTheDocument();
  });

  it('turns a service attempt into the local record with Review request', async () => {
    const request = {
      adGroupId: 'agp-100001',
      keywordText: 'hand towel',
      matchType: 'phrase',
      campaignType: 'sponsoredProducts',
      isNegative: false,
      requestKey: 'key-from-elsewhere',
    };
    const other = { ...request, isNegative: true, keywordText: 'cheap', requestKey: 'key-neg' };
    const service = serve({
      attempts: [
        { id: 'att-1', campaignName: 'Towels', campaignType: 'sponsoredProducts', request },
        { id: 'att-2', campaignName: 'Towels', campaignType: 'sponsoredProducts', request: other },
      ],
    });
    const user = userEvent.setup();
    renderWorkbench(KEYWORDS, RIGHTS);
    const saved = await screen.findByRole('region', { name: 'My unresolved requests' }, LOADED);
    expect(within(saved).getByText('Towels · hand towel')).toBeInTheDocument();
    // The negative keyword belongs to another table.
    expect(within(saved).queryByText('Towels · cheap')).not.toBeInTheDocument();
    const asked = service.requests.find((r) => r.path === '/ads/keywords/creation-attempts');
    expect(asked?.query).toMatchObject({ accountId: 'us-1' });
    expect(asked?.query.profileId).toBeTruthy();

    await user.click(within(saved).getByRole('button', { name: 'Review request' }));
    expect(await screen.findByText('Unresolved creation request')).toBeInTheDocument();
    expect(screen.getByText('hand towel · key-from-elsewhere')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'New' })).not.toBeInTheDocument();
    expect(Object.values(records()).map((text) => JSON.parse(text) as unknown)).toEqual([request]);
  });

  it('stops with the stale-parent error when the parent is gone at submit', async () => {
    const service = serve();
    renderWorkbench(KEYWORDS, RIGHTS);
    const user = userEvent.setup();
    await user.click(await screen.findByRole('button', { name: 'New' }, LOADED));
    const dialog = await screen.findByRole('dialog');
    await user.click(within(dialog).getByRole('combobox', { name: /Parent ad group/ }));
    await user.click(await screen.findByRole('option', { name: /Core group/ }));
    await user.type(within(dialog).getByRole('textbox', { name: /Keyword/ }), 'towel');
    await user.click(within(dialog).getByRole('combobox', { name: /Match type/ }));
    await user.click(await screen.findByRole('option', { name: 'exact' }));
    service.setGroups([adGroup({ state: 'archived' })]);
    await user.click(within(dialog).getByRole('button', { name: 'Create' }));
    expect(
      await screen.findByText(
        'Failed: The parent is no longer available or the shop changed. Refresh and select again.',
        {},
        LOADED,
      ),
    ).toBeInTheDocument();
    expect(posts(service)).toEqual([]);
    expect(records()).toEqual({});
  });

  it('offers no creation while the parent list is empty, and says so', async () => {
    serve({ groups: [] });
    renderWorkbench(KEYWORDS, RIGHTS);
    expect(
      await screen.findByText(
        'No available ad groups in this shop. Create an ad group first.',
        {},
        LOADED,
      ),
    ).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Refresh objects' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'New' })).not.toBeInTheDocument();
  });
});

describe('refined-category dialog', SLOW, () => {
  it('creates a category target with its refinements through the recoverable creation', async () => {
    const service = childCreationService({
      groups: [adGroup({ campaignType: 'sponsoredDisplay', name: 'Display group' })],
    });
    server.use(
      ...demoAccountHandlers(),
      ...campaignService([
        campaign({ id: 'cmp-1', campaignName: 'Display', campaignType: 'sponsoredDisplay' }),
      ]).handlers,
      ...service.handlers,
      http.get(`${API_BASE}/ads/product-targets`, () => HttpResponse.json([])),
    );
    const user = userEvent.setup();
    renderWorkbench(`/sd?${SCOPE}&view=targeting`, [
      'ads:campaign:read',
      'ads:product-target:create',
    ]);
    await user.click(await screen.findByRole('button', { name: 'Add refined category' }, LOADED));
    const dialog = await screen.findByRole('dialog', { name: 'Add refined category' });
    const confirm = within(dialog).getByRole('button', { name: 'Create category target' });
    await user.click(
      await within(dialog).findByRole('combobox', { name: 'Parent ad group' }, LOADED),
    );
    await user.click(await screen.findByRole('option', { name: /Display group · Display/ }));
    const categoryField = within(dialog).getByRole('textbox', { name: 'Amazon category ID' });
    await user.type(categoryField, '0123');
    await user.type(within(dialog).getByRole('textbox', { name: 'Bid' }), '0.5');
    expect(
      within(dialog).getByText(
        'Check refinement ranges, brand identifier and the combined 100-target limit.',
      ),
    ).toBeInTheDocument();
    expect(confirm).toBeDisabled();

    await user.clear(categoryField);
    await user.type(categoryField, '123');
    await user.click(within(dialog).getByRole('button', { name: 'Refinements (optional)' }));
    // The refinements open with a transition; wait for the field rather than read it at once.
    await user.type(
      await within(dialog).findByRole('textbox', { name: 'Rating lower bound' }, LOADED),
      '4',
    );
    await waitFor(() => expect(confirm).toBeEnabled(), LOADED);
    await user.click(confirm);
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument(), LOADED);
    const sent = service.requests.find((request) => request.method === 'POST')?.body;
    expect(sent).toEqual({
      adGroupId: 'agp-100001',
      bid: 0.5,
      category: { categoryId: '123', refinements: { ratingMin: '4' } },
      campaignType: 'sponsoredDisplay',
      isNegative: false,
      requestKey: expect.any(String) as string,
    });
    expect(records()).toEqual({});
  });
});

describe('audience dialog', SLOW, () => {
  it('creates one remarketing audience target and offers the unfinished ones', async () => {
    const service = childCreationService({
      groups: [adGroup({ campaignType: 'sponsoredDisplay', name: 'Display group' })],
    });
    server.use(
      ...demoAccountHandlers(),
      ...campaignService([
        campaign({ id: 'cmp-1', campaignName: 'Display', campaignType: 'sponsoredDisplay' }),
      ]).handlers,
      ...service.handlers,
      http.get(`${API_BASE}/ads/product-targets`, () => HttpResponse.json([])),
    );
    const user = userEvent.setup();
    renderWorkbench(`/sd?${SCOPE}&view=targeting`, [
      'ads:campaign:read',
      'ads:product-target:create',
    ]);
    await user.click(await screen.findByRole('button', { name: 'Create audience target' }, LOADED));
    const dialog = await screen.findByRole('dialog', { name: 'Create audience target' });
    expect(
      await within(dialog).findByText(
        'No unfinished audience requests for you in this shop',
        {},
        LOADED,
      ),
    ).toBeInTheDocument();
    await user.click(
      await within(dialog).findByRole('combobox', { name: 'Parent ad group' }, LOADED),
    );
    await user.click(await screen.findByRole('option', { name: /Display group/ }));
    await user.type(within(dialog).getByRole('textbox', { name: 'Bid' }), '0.7');
    await user.click(within(dialog).getByRole('button', { name: 'Add audience' }));
    const create = within(dialog).getByRole('button', { name: 'Create audience target' });
    await waitFor(() => expect(create).toBeEnabled(), LOADED);
    await user.click(create);
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument(), LOADED);
    const sent = service.requests.find((request) => request.method === 'POST')?.body;
    expect(sent).toMatchObject({
      adGroupId: 'agp-100001',
      bid: 0.7,
      audience: { event: 'views', relation: 'exactProduct', lookback: 30 },
      isNegative: false,
      campaignType: 'sponsoredDisplay',
    });
    const keys = Array.from({ length: sessionStorage.length }, (_, i) => sessionStorage.key(i));
    expect(keys.filter((key) => key?.startsWith('["ads-audience-attempt"'))).toEqual([]);
  });
});
