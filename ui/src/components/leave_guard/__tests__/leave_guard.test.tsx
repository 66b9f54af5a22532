import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { createMemoryRouter, RouterProvider, useLocation, useNavigate } from 'react-router';
import { renderWithProviders } from '../../../testing/render';
import { LeaveDialog } from '../leave_dialog';
import { useLeaveGuard } from '../use_leave_guard';

function Editor() {
  const [dirty, setDirty] = useState(false);
  const guard = useLeaveGuard(dirty);
  const navigate = useNavigate();
  const location = useLocation();
  return (
    <>
      <output data-testid="where">{`${location.pathname}${location.search}`}</output>
      <button type="button" onClick={() => setDirty(true)}>
        edit
      </button>
      <button type="button" onClick={() => void navigate('/sp?view=keywords')}>
        go
      </button>
      <LeaveDialog guard={guard} />
    </>
  );
}

function showEditor() {
  const router = createMemoryRouter([{ path: '*', element: <Editor /> }], {
    initialEntries: ['/campaigns/new'],
  });
  renderWithProviders(<RouterProvider router={router} />, { language: 'en-US' });
}

const unloadIsHeld = () => {
  const event = new Event('beforeunload', { cancelable: true });
  window.dispatchEvent(event);
  return event.defaultPrevented;
};

describe('the leave guard', { timeout: 30_000 }, () => {
  it('lets a page without unsaved work go', async () => {
    showEditor();
    await userEvent.click(screen.getByRole('button', { name: 'go' }));
    expect(screen.getByTestId('where')).toHaveTextContent('/sp?view=keywords');
    expect(unloadIsHeld()).toBe(false);
  });

  it('holds a navigation and the unload while there is unsaved work', async () => {
    showEditor();
    await userEvent.click(screen.getByRole('button', { name: 'edit' }));
    expect(unloadIsHeld()).toBe(true);

    await userEvent.click(screen.getByRole('button', { name: 'go' }));
    const stay = await screen.findByRole('button', { name: 'Continue editing' });
    expect(screen.getByTestId('where')).toHaveTextContent('/campaigns/new');
    await userEvent.click(stay);
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(screen.getByTestId('where')).toHaveTextContent('/campaigns/new');

    await userEvent.click(screen.getByRole('button', { name: 'go' }));
    await userEvent.click(await screen.findByRole('button', { name: 'Discard and leave' }));
    await waitFor(() => expect(screen.getByTestId('where')).toHaveTextContent('/sp?view=keywords'));
  });
});
