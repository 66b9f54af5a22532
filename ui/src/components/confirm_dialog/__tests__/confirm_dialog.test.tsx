import { screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { renderWithProviders } from '../../../testing/render';
import { ConfirmDialog, type ConfirmDialogProps } from '../confirm_dialog';

function Harness(props: Partial<ConfirmDialogProps> & { onConfirm: () => void }) {
  const [opened, setOpened] = useState(true);
  return (
    <>
      <button type="button" onClick={() => setOpened(true)}>
        reopen
      </button>
      <ConfirmDialog
        opened={opened}
        title="Archive 3 campaigns?"
        onClose={() => setOpened(false)}
        {...props}
      />
    </>
  );
}

describe('the confirmation dialog', { timeout: 30_000 }, () => {
  it('confirms a risky change only after the explicit tick, and starts unticked again', async () => {
    const onConfirm = vi.fn();
    renderWithProviders(<Harness onConfirm={onConfirm} tickLabel="I checked the campaigns" />, {
      language: 'en-US',
    });
    const confirm = await screen.findByRole('button', { name: 'Confirm' });
    expect(confirm).toBeDisabled();
    await userEvent.click(screen.getByRole('checkbox', { name: 'I checked the campaigns' }));
    await userEvent.click(confirm);
    expect(onConfirm).toHaveBeenCalledOnce();

    await userEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    await userEvent.click(screen.getByRole('button', { name: 'reopen', hidden: true }));
    expect(
      await screen.findByRole('checkbox', { name: 'I checked the campaigns' }),
    ).not.toBeChecked();
    expect(screen.getByRole('button', { name: 'Confirm' })).toBeDisabled();
  });

  it('cannot be dismissed while the submission runs and shows why it failed', async () => {
    const onConfirm = vi.fn();
    renderWithProviders(
      <Harness onConfirm={onConfirm} busy error="API 409 /ads/campaigns/bulk: conflict" />,
      {
        language: 'zh-CN',
      },
    );
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'API 409 /ads/campaigns/bulk: conflict',
    );
    expect(screen.getByRole('button', { name: '取消' })).toBeDisabled();
    await userEvent.keyboard('{Escape}');
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    expect(onConfirm).not.toHaveBeenCalled();
  });
});
