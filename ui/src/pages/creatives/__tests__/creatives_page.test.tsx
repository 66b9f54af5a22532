import { act, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { API_BASE, type Transfer, type TransferFunction, type TransferResult } from '../../../api';
import { demoAccountHandlers } from '../../../testing/handlers/accounts';
import {
  creativeHandlers,
  platformAsset,
  type CreativeScenario,
} from '../../../testing/handlers/creatives';
import { server } from '../../../testing/msw_server';
import { renderScopedPage } from '../../../testing/scoped_page';
import CreativesPage from '../creatives_page';

const LOADED = { timeout: 8000 };
const SCOPES = ['ads:asset:read', 'ads:asset:manage', 'ads:creative:manage'];
const BRANDS = [{ brandEntityId: 'ENTITY1', brandName: 'Northwind' }];

function serve(scenario: CreativeScenario = {}) {
  const served = creativeHandlers(scenario);
  server.use(
    ...demoAccountHandlers(),
    ...served.handlers,
    http.get(`${API_BASE}/ads/brands`, () => HttpResponse.json(BRANDS)),
  );
  return served.requests;
}

const renderPage = (transfer?: TransferFunction) =>
  renderScopedPage(
    [{ path: '/creatives', element: <CreativesPage transfer={transfer} />, scoped: false }],
    '/creatives?adAccountId=us-1',
    SCOPES,
  );

function fileOf(name: string, type: string) {
  return new File(['bytes'], name, { type });
}

/** A transfer the test finishes, recording aborts. */
function heldTransfer(finish?: TransferResult) {
  const aborts: string[] = [];
  const transfer: TransferFunction = (address) => {
    let settle: (result: TransferResult) => void = () => {};
    const held: Transfer = {
      result: new Promise((resolve) => {
        settle = resolve;
        if (finish) resolve(finish);
      }),
      abort: () => {
        aborts.push(address);
        settle({ kind: 'aborted' });
      },
    };
    return held;
  };
  return { transfer, aborts };
}

async function openUploadIn(
  user: ReturnType<typeof userEvent.setup>,
  dialog: HTMLElement,
  file: File,
) {
  await user.selectOptions(
    await within(dialog).findByRole('combobox', { name: 'Brand' }, LOADED),
    await within(dialog).findByRole('option', { name: 'Northwind' }, LOADED),
  );
  await user.upload(within(dialog).getByLabelText('Choose asset file'), file);
}

async function openUpload(user: ReturnType<typeof userEvent.setup>, file: File) {
  await user.click(await screen.findByRole('button', { name: 'Upload asset' }, LOADED));
  const dialog = await screen.findByRole('dialog', { name: 'Upload asset' });
  await openUploadIn(user, dialog, file);
  return dialog;
}

describe('asset library', () => {
  it('keeps the local drafts when the platform assets cannot be read, and reads again on retry', async () => {
    const requests = serve({ platformFails: true });
    const user = userEvent.setup();
    renderPage();
    expect(
      await screen.findByText(
        'Could not load platform assets. Local drafts remain available.',
        {},
        LOADED,
      ),
    ).toBeInTheDocument();
    // Images view: the headline and the SD image; the HSA video waits under Videos.
    expect(screen.getByRole('article', { name: 'cr-2' })).toHaveTextContent('Rejected');
    expect(screen.getByRole('article', { name: 'cr-2' })).toHaveTextContent(
      'Text in image exceeds 20%',
    );
    expect(screen.getByRole('article', { name: 'AMZ-CR-3' })).toHaveTextContent('600 × 500');
    expect(screen.queryByRole('article', { name: 'cr-1' })).not.toBeInTheDocument();
    expect(screen.getByText('2 items')).toBeInTheDocument();

    await user.click(screen.getByRole('tab', { name: 'Videos' }));
    expect(screen.getByRole('article', { name: 'cr-1' })).toHaveTextContent('1920 × 1080 · 15s');

    const asked = requests.platformCursors.length;
    await user.click(screen.getByRole('button', { name: 'Retry platform query' }));
    await waitFor(() => expect(requests.platformCursors.length).toBeGreaterThan(asked));
  });

  it('lists both sources with their references and pages the platform until a token repeats', async () => {
    const requests = serve({
      platformPages: {
        '': { assets: [platformAsset(1)], nextToken: 't1' },
        t1: { assets: [platformAsset(2)], nextToken: 't2' },
        t2: { assets: [platformAsset(3)], nextToken: 't1' },
      },
    });
    const user = userEvent.setup();
    renderPage();
    await user.click(await screen.findByRole('tab', { name: 'List' }, LOADED));
    const table = await screen.findByRole('table', { name: 'List' }, LOADED);
    const row = (name: string) => within(table).getByRole('row', { name: new RegExp(name) });
    await waitFor(() => expect(row('asset1\\.1')).toBeInTheDocument(), LOADED);
    expect(row('AMZ-CR-3')).toHaveTextContent('Linked to platform creative');
    expect(row('cr-1')).toHaveTextContent('Reference counts not provided');
    expect(row('cr-1')).toHaveTextContent('HSA Video');
    expect(row('asset1\\.1')).toHaveTextContent('Ad reference counts not provided');
    expect(row('asset1\\.1')).toHaveTextContent('Asset available (ads reviewed separately)');
    expect(within(row('asset1\\.1')).queryByRole('button')).not.toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Load more platform assets' }));
    await waitFor(() => expect(row('asset1\\.2')).toBeInTheDocument(), LOADED);
    await user.click(screen.getByRole('button', { name: 'Load more platform assets' }));
    await waitFor(() => expect(row('asset1\\.3')).toBeInTheDocument(), LOADED);
    expect(
      screen.queryByRole('button', { name: 'Load more platform assets' }),
    ).not.toBeInTheDocument();
    expect(requests.platformCursors).toEqual([null, 't1', 't2']);
  });

  it('refuses to delete a record linked to Amazon and deletes a draft', async () => {
    const requests = serve();
    const user = userEvent.setup();
    renderPage();
    const linked = await screen.findByRole('article', { name: 'AMZ-CR-3' }, LOADED);
    await user.click(within(linked).getByRole('button', { name: 'Delete' }));
    let dialog = await screen.findByRole('dialog', { name: 'Delete local asset draft' });
    expect(within(dialog).getByRole('button', { name: 'Confirm deletion' })).toBeDisabled();
    await user.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());

    await user.click(
      within(screen.getByRole('article', { name: 'cr-2' })).getByRole('button', {
        name: 'Delete',
      }),
    );
    dialog = await screen.findByRole('dialog', { name: 'Delete local asset draft' });
    await user.click(within(dialog).getByRole('button', { name: 'Confirm deletion' }));
    expect(await screen.findByText('Deleted')).toBeInTheDocument();
    expect(requests.deleted).toEqual(['cr-2']);
  });

  it('sends the kind and only the fields that changed, an emptied one as null', async () => {
    const requests = serve();
    const user = userEvent.setup();
    renderPage();
    const card = await screen.findByRole('article', { name: 'AMZ-CR-3' }, LOADED);
    await user.click(within(card).getByRole('button', { name: 'Edit' }));
    const dialog = await screen.findByRole('dialog', { name: 'Edit Creative' });
    await user.clear(within(dialog).getByRole('textbox', { name: 'S3 URL' }));
    const width = within(dialog).getByRole('textbox', { name: 'Width (px)' });
    await user.clear(width);
    await user.type(width, '1200');
    await user.click(within(dialog).getByRole('button', { name: 'Save' }));
    expect(await screen.findByText('Saved')).toBeInTheDocument();
    expect(requests.patched).toEqual([
      { id: 'cr-3', body: { creativeKind: 'sd_image', s3Url: null, widthPx: 1200 } },
    ]);
  });
});

describe('asset upload', () => {
  it('hides the usage for a video, registers it as a background video and refreshes its checks', async () => {
    const requests = serve();
    const { transfer } = heldTransfer({ kind: 'done' });
    const user = userEvent.setup({ applyAccept: false });
    renderPage(transfer);
    await user.click(await screen.findByRole('button', { name: 'Upload asset' }, LOADED));
    const dialog = await screen.findByRole('dialog', { name: 'Upload asset' });
    expect(within(dialog).getByRole('combobox', { name: 'Asset usage' })).toBeInTheDocument();
    await openUploadIn(user, dialog, fileOf('clip.mp4', 'video/mp4'));
    expect(within(dialog).queryByRole('combobox', { name: 'Asset usage' })).not.toBeInTheDocument();
    await user.click(within(dialog).getByRole('button', { name: 'Upload file' }));

    expect(
      await within(dialog).findByText(
        'Asset registered and processing. Ad moderation is separate.',
        {},
        LOADED,
      ),
    ).toBeInTheDocument();
    expect(within(dialog).getByText('Asset ID: amzn1.assetlibrary.asset1.new')).toBeInTheDocument();
    expect(within(dialog).getByText('Platform status: PROCESSING')).toBeInTheDocument();
    expect(requests.uploadAddresses[0].get('contentType')).toBe('video/mp4');
    expect(requests.registered).toEqual([
      {
        accountId: 'us-1',
        url: 'https://127.0.0.1:9443/upload/token-1',
        name: 'clip.mp4',
        assetType: 'VIDEO',
        brandEntityId: 'ENTITY1',
        assetSubTypeList: ['BACKGROUND_VIDEO'],
      },
    ]);

    await user.click(within(dialog).getByRole('button', { name: 'Refresh status' }));
    expect(
      await within(dialog).findByText('Specification checks failed for: SB_BRAND_LOGO、SD_LOGO'),
    ).toBeInTheDocument();
    expect(within(dialog).getByText('Platform status: FAILED')).toBeInTheDocument();
  });

  it.each([
    ['a GIF', fileOf('anim.gif', 'image/gif'), 'Choose a supported image or video'],
    [
      'a 0-byte PNG',
      new File([], 'empty.png', { type: 'image/png' }),
      'Choose a supported image or video',
    ],
  ])('refuses %s before asking for an address', async (_case, file, message) => {
    const requests = serve();
    const user = userEvent.setup({ applyAccept: false });
    renderPage(heldTransfer().transfer);
    const dialog = await openUpload(user, file);
    await user.click(within(dialog).getByRole('button', { name: 'Upload file' }));
    expect(await within(dialog).findByRole('alert')).toHaveTextContent(message);
    expect(requests.uploadAddresses).toEqual([]);
  });

  it('shows the status of a refused transfer and registers nothing', async () => {
    const requests = serve();
    server.use(
      http.put(
        'https://127.0.0.1:9443/upload/token-1',
        () => new HttpResponse(null, { status: 403 }),
      ),
    );
    const user = userEvent.setup({ applyAccept: false });
    renderPage();
    const dialog = await openUpload(user, fileOf('logo.png', 'image/png'));
    await user.click(within(dialog).getByRole('button', { name: 'Upload file' }));
    expect(await within(dialog).findByRole('alert', {}, LOADED)).toHaveTextContent(
      'File upload failed (403)',
    );
    expect(requests.registered).toEqual([]);
  });

  it('aborts a running transfer when the dialog is closed', async () => {
    const requests = serve();
    const held = heldTransfer();
    const user = userEvent.setup({ applyAccept: false });
    renderPage(held.transfer);
    const dialog = await openUpload(user, fileOf('logo.png', 'image/png'));
    await user.click(within(dialog).getByRole('button', { name: 'Upload file' }));
    await within(dialog).findByRole('button', { name: 'Cancel upload' }, LOADED);
    // The footer's Close; the header's close button does the same.
    const [, footerClose] = within(dialog).getAllByRole('button', { name: 'Close' });
    await user.click(footerClose);
    await waitFor(() => expect(held.aborts).toHaveLength(1));
    expect(requests.registered).toEqual([]);
  });

  it('aborts a running transfer when the account changes', async () => {
    const requests = serve();
    const held = heldTransfer();
    const user = userEvent.setup({ applyAccept: false });
    const { router } = renderPage(held.transfer);
    const dialog = await openUpload(user, fileOf('logo.png', 'image/png'));
    await user.click(within(dialog).getByRole('button', { name: 'Upload file' }));
    expect(
      await within(dialog).findByRole('progressbar', { name: 'Upload progress' }, LOADED),
    ).toBeInTheDocument();
    expect(within(dialog).getByRole('button', { name: 'Cancel upload' })).toBeInTheDocument();

    await act(() => router.navigate('/creatives?adAccountId=de-1'));
    await waitFor(() => expect(held.aborts).toEqual(['https://127.0.0.1:9443/upload/token-1']));
    expect(await screen.findByRole('alert', {}, LOADED)).toHaveTextContent(
      'Account changed; upload stopped',
    );
    expect(requests.registered).toEqual([]);
  });
});
