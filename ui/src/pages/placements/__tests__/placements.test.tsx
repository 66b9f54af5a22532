import { screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderWithProviders } from '../../../testing/render';
import { AdjustDialog } from '../adjust_dialog';
import { canSubmit, parsePercentage, placementKeyOf, settingsText } from '../placement_rules';

describe('placement rules', () => {
  it.each([
    ['900', 900],
    ['0', 0],
    [' 50 ', 50],
    ['901', null],
    ['12.5', null],
    ['1.5', null],
    ['1.0', null],
    ['-1', null],
    ['', null],
    ['   ', null],
    ['1e2', null],
  ])('reads %j as %j', (text, expected) => {
    expect(parsePercentage(text)).toBe(expected);
  });

  it('submits only a valid, ticked value that differs from the current one', () => {
    expect(canSubmit('50', 20, true)).toBe(true);
    expect(canSubmit('50', 20, false)).toBe(false);
    expect(canSubmit('20', 20, true)).toBe(false);
    expect(canSubmit('901', 20, true)).toBe(false);
  });

  it.each([
    ['Top of Search on-Amazon', 'PLACEMENT_TOP'],
    ['placementRestOfSearch', 'PLACEMENT_REST_OF_SEARCH'],
    ['Detail Page on-Amazon', 'PLACEMENT_PRODUCT_PAGE'],
    ['PLACEMENT_TOP', 'PLACEMENT_TOP'],
    ['Off Amazon', 'Off Amazon'],
  ])('maps the report dimension %j to %j', (dimension, key) => {
    expect(placementKeyOf(dimension)).toBe(key);
  });

  it('writes a history side as its placements, or a dash', () => {
    const label = (key: string) => key.toLowerCase();
    expect(
      settingsText(
        [
          { placement: 'PLACEMENT_TOP', percentage: 50 },
          { placement: 'PLACEMENT_PRODUCT_PAGE', percentage: 0 },
        ],
        label,
      ),
    ).toBe('placement_top: 50% / placement_product_page: 0%');
    expect(settingsText(undefined, label)).toBe('—');
  });
});

describe('adjustment dialog', () => {
  const target = { campaignName: 'Towels exact', placement: 'PLACEMENT_TOP', current: 20 };

  function renderDialog(failure: { message: string; attempt: number } | null = null) {
    const onSubmit = vi.fn();
    const view = renderWithProviders(
      <AdjustDialog
        target={target}
        busy={false}
        failure={failure}
        onSubmit={onSubmit}
        onCancel={() => {}}
      />,
      { language: 'en-US' },
    );
    return { onSubmit, view };
  }

  it('refuses 901, 1.5 and the unchanged value, and sends a changed integer', async () => {
    const user = userEvent.setup();
    const { onSubmit } = renderDialog();
    const input = await screen.findByRole('textbox', { name: 'Adjustment percentage' });
    const tick = screen.getByRole('checkbox', { name: /I checked the account/ });
    const submit = screen.getByRole('button', { name: 'Confirm update' });
    expect(input).toHaveValue('20');

    await user.click(tick);
    expect(submit).toBeDisabled();

    for (const refused of ['901', '1.5']) {
      await user.clear(input);
      await user.type(input, refused);
      await user.click(tick);
      expect(screen.getByText('Enter an integer from 0 to 900')).toBeInTheDocument();
      expect(submit).toBeDisabled();
    }

    await user.clear(input);
    await user.type(input, '50');
    // Editing the value cleared the tick.
    expect(tick).not.toBeChecked();
    expect(screen.getByText('Current adjustment: 20% → 50%')).toBeInTheDocument();
    expect(submit).toBeDisabled();
    await user.click(tick);
    await user.click(submit);
    expect(onSubmit).toHaveBeenCalledWith(50);
  });

  it('clears the tick when a submission fails', async () => {
    const user = userEvent.setup();
    const { view } = renderDialog();
    const input = await screen.findByRole('textbox', { name: 'Adjustment percentage' });
    await user.clear(input);
    await user.type(input, '60');
    const tick = screen.getByRole('checkbox', { name: /I checked the account/ });
    await user.click(tick);
    expect(tick).toBeChecked();
    view.rerender(
      <AdjustDialog
        target={target}
        busy={false}
        failure={{ message: 'Outcome unconfirmed. stale', attempt: 1 }}
        onSubmit={() => {}}
        onCancel={() => {}}
      />,
    );
    expect(await screen.findByRole('alert')).toHaveTextContent('Outcome unconfirmed. stale');
    expect(screen.getByRole('checkbox', { name: /I checked the account/ })).not.toBeChecked();
  });
});
