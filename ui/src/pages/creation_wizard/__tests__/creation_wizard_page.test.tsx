import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { API_BASE, CREATION_SCOPES } from '../../../api';
import { STORAGE_KEYS } from '../../../auth';
import { scopedTab, scopeHandlers } from '../../../scope/__tests__/scope_fixtures';
import { server } from '../../../testing/msw_server';
import { renderWithProviders } from '../../../testing/render';
import { makeRecord } from '../../../testing/tokens';
import { CreationWizardPage } from '../creation_wizard_page';

const LOADED = { timeout: 8000 };
const JOBS = `${API_BASE}/ads/creation-jobs`;

interface Sent {
  path: string;
  body: Record<string, unknown>;
}

/** The creation service: the first save's answer is lost, later ones are kept. */
function creationService() {
  const sent: Sent[] = [];
  let saves = 0;
  const job = (version: number, input: unknown) => ({
    id: 'job/7',
    accountId: 'acct-1',
    version,
    status: 'draft',
    input,
    steps: [],
  });
  server.use(
    ...scopeHandlers().handlers,
    http.get(`${JOBS}/capabilities`, () =>
      HttpResponse.json({
        campaignTypes: ['sponsoredProducts', 'sponsoredDisplay', 'sponsoredBrands'],
        targetingByType: { sponsoredProducts: ['auto', 'keywords', 'products'] },
        displayFormats: [],
        brandFormats: [],
      }),
    ),
    http.get(`${API_BASE}/ads/portfolios`, () => HttpResponse.json([])),
    http.post(JOBS, async ({ request }) => {
      const body = (await request.json()) as Record<string, unknown>;
      sent.push({ path: new URL(request.url).pathname, body });
      saves += 1;
      if (saves === 1) return new HttpResponse('gateway lost the answer', { status: 502 });
      return HttpResponse.json(job(1, body.input), { status: 201 });
    }),
    http.post(`${JOBS}/:id/draft`, async ({ request }) => {
      const body = (await request.json()) as Record<string, unknown>;
      sent.push({ path: new URL(request.url).pathname, body });
      return HttpResponse.json(job(2, body.input));
    }),
  );
  return sent;
}

function showWizard(query: string) {
  sessionStorage.setItem(
    STORAGE_KEYS.tokens,
    JSON.stringify(makeRecord({ scopes: [...CREATION_SCOPES, 'ads:campaign:read'] })),
  );
  renderWithProviders(scopedTab(`/campaigns/new?${query}`, <CreationWizardPage />), {
    language: 'en-US',
  });
}

describe('the creation wizard', { timeout: 30_000 }, () => {
  it('opens on the first step of a Sponsored Products campaign and checks it before Next', async () => {
    creationService();
    showWizard('adAccountId=acct-1&profileId=461&creationType=somethingElse');
    const type = await screen.findByRole('combobox', { name: 'Campaign type' }, LOADED);
    expect(type).toHaveValue('sponsoredProducts');
    const next = screen.getByRole('button', { name: 'Next' });
    await waitFor(() => expect(next).toBeDisabled());
    await userEvent.type(screen.getByRole('textbox', { name: 'Campaign name' }), 'Hoses');
    await waitFor(() => expect(next).toBeEnabled(), LOADED);
    await userEvent.click(next);
    expect(screen.getByRole('spinbutton', { name: 'Daily budget (USD)' })).toHaveValue(10);
    expect(screen.getByRole('combobox', { name: 'Bidding strategy' })).toHaveValue(
      'LEGACY_FOR_SALES',
    );
  });

  it('saves again under the same request key after a lost answer, then updates the draft', async () => {
    const sent = creationService();
    showWizard('adAccountId=acct-1&profileId=461');
    await userEvent.type(
      await screen.findByRole('textbox', { name: 'Campaign name' }, LOADED),
      'Hoses',
    );
    const save = screen.getByRole('button', { name: 'Save draft' });
    await userEvent.click(save);
    expect(await screen.findByRole('alert')).toHaveTextContent('API 502');
    await userEvent.click(save);
    expect(
      await screen.findByText('Draft saved. Resume editing from creation tasks later.', {}, LOADED),
    ).toBeInTheDocument();
    expect(sent).toHaveLength(2);
    expect(sent[1].body.requestKey).toBe(sent[0].body.requestKey);
    expect(sent[1].body.input).toMatchObject({ name: 'Hoses', accountId: 'acct-1' });

    await userEvent.type(screen.getByRole('textbox', { name: 'Campaign name' }), ' 2');
    expect(
      screen.queryByText('Draft saved. Resume editing from creation tasks later.'),
    ).not.toBeInTheDocument();
    await userEvent.click(save);
    await waitFor(() => expect(sent).toHaveLength(3));
    // The job id travels encoded, and the update names the version it was made against.
    expect(sent[2].path).toBe('/api/v1/ads/creation-jobs/job%2F7/draft');
    expect(sent[2].body).toMatchObject({ version: 1, input: { name: 'Hoses 2' } });
  });

  it('reloads a draft someone else changed, and updates it with its new version', async () => {
    const sent = creationService();
    let updates = 0;
    server.use(
      http.post(`${JOBS}/:id/draft`, async ({ request }) => {
        const body = (await request.json()) as Record<string, unknown>;
        sent.push({ path: new URL(request.url).pathname, body });
        updates += 1;
        if (updates === 1)
          return new HttpResponse('This creation job has changed since version 1', {
            status: 409,
          });
        return HttpResponse.json({
          id: 'job/7',
          accountId: 'acct-1',
          version: 6,
          status: 'draft',
          input: body.input,
          steps: [],
        });
      }),
      http.get(`${JOBS}/:id`, () =>
        HttpResponse.json({
          id: 'job/7',
          accountId: 'acct-1',
          version: 5,
          status: 'draft',
          input: {},
          steps: [],
        }),
      ),
    );
    showWizard('adAccountId=acct-1&profileId=461');
    const name = await screen.findByRole('textbox', { name: 'Campaign name' }, LOADED);
    await userEvent.type(name, 'Hoses');
    const save = screen.getByRole('button', { name: 'Save draft' });
    await userEvent.click(save); // the answer is lost
    await userEvent.click(save);
    await screen.findByText('Draft saved. Resume editing from creation tasks later.', {}, LOADED);

    await userEvent.type(name, '!');
    await userEvent.click(save);
    expect(await screen.findByRole('alert')).toHaveTextContent('API 409');
    await userEvent.click(save);
    await waitFor(() => expect(updates).toBe(2), LOADED);
    expect(sent.at(-1)?.body).toMatchObject({ version: 5, input: { name: 'Hoses!' } });
  });

  it('asks for a US USD account first', async () => {
    creationService();
    showWizard('adAccountId=acct-2');
    expect(
      await screen.findByText(
        'Choose a permitted US USD advertising account to create a campaign.',
        {},
        LOADED,
      ),
    ).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Save draft' })).not.toBeInTheDocument();
  });
});
