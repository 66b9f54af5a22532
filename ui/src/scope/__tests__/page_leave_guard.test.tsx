import { act, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { LeaveDialog } from '../../components/leave_guard';
import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from '../../testing/fake_bridge';
import { renderWithProviders } from '../../testing/render';
import { usePageLeaveGuard } from '../page_leave_guard';

function Editor({ busy = false }: { busy?: boolean }) {
  const [dirty, setDirty] = useState(false);
  const guard = usePageLeaveGuard(dirty || busy);
  return (
    <>
      <button type="button" onClick={() => setDirty(true)}>
        edit
      </button>
      <LeaveDialog guard={guard} busy={busy} />
    </>
  );
}

function showEditor(busy = false) {
  const router = createMemoryRouter([{ path: '*', element: <Editor busy={busy} /> }], {
    initialEntries: ['/campaigns/new'],
  });
  renderWithProviders(<RouterProvider router={router} />, { language: 'en-US' });
}

async function askToClose(host: FakeBridge) {
  await waitFor(() => expect(host.listenerCount('tavrin-close-requested')).toBe(1));
  act(() => host.emit('tavrin-close-requested'));
  return screen.findByRole('dialog', { name: 'Leave this page?' });
}

describe('closing the desktop window with unsaved work', { timeout: 30_000 }, () => {
  let host: FakeBridge;
  beforeEach(() => {
    host = installFakeBridge();
  });
  afterEach(() => uninstallFakeBridge());

  it('asks first; staying keeps the window, discarding closes it', async () => {
    showEditor();
    await userEvent.click(screen.getByRole('button', { name: 'edit' }));
    let dialog = await askToClose(host);
    await userEvent.click(screen.getByRole('button', { name: 'Continue editing' }));
    await waitFor(() => expect(dialog).not.toBeInTheDocument());
    expect(host.commands('plugin:window|close')).toHaveLength(0);

    dialog = await askToClose(host);
    await userEvent.click(screen.getByRole('button', { name: 'Discard and leave' }));
    await waitFor(() => expect(host.commands('plugin:window|close')).toHaveLength(1));
  });

  it('says so when the window refuses to close, and keeps holding the close', async () => {
    showEditor();
    await userEvent.click(screen.getByRole('button', { name: 'edit' }));
    await askToClose(host);
    host.failNext('plugin:window|close', 'window main has been destroyed');
    await userEvent.click(screen.getByRole('button', { name: 'Discard and leave' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Could not close the window. Continue editing, save your work, and try again.',
    );
    expect(screen.getByRole('dialog', { name: 'Leave this page?' })).toBeInTheDocument();
    expect(host.listenerCount('tavrin-close-requested')).toBe(1);
  });

  it('does not let the window go while work is being saved', async () => {
    showEditor(true);
    await askToClose(host);
    expect(
      screen.getByText('Saving or submitting. Wait for completion before leaving.'),
    ).toBeVisible();
    expect(screen.getByRole('button', { name: 'Discard and leave' })).toBeDisabled();
  });
});
