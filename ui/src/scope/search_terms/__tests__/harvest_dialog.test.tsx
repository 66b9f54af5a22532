import { screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it } from 'vitest';
import { renderWithProviders } from '../../../testing/render';
import { AdsScopeContext, type AdsScopeValue } from '../../ads_scope_context';
import { HarvestDialog, initialDialog, type HarvestDialogState } from '../harvest_dialog';

const SCOPE = {
  scope: { adAccountId: 'acct-1', currency: 'USD' },
  scopedQueryKey: (parts: string | readonly unknown[]) => ['ads', 'test', parts],
} as unknown as AdsScopeValue;

const CAMPAIGNS = [{ id: 'cmp-1', campaignName: 'Socks', campaignType: 'sponsoredProducts' }];

function Harness() {
  const [state, setState] = useState<HarvestDialogState>({
    ...initialDialog(
      'negative',
      [{ searchTerm: 'wool socks', campaignId: 'cmp-1', adGroupId: 'ag-1' }],
      { campaignId: 'cmp-1', adGroupId: null },
      '0.50',
    ),
    level: 'campaign',
  });
  return (
    <AdsScopeContext.Provider value={SCOPE}>
      <HarvestDialog
        state={state}
        campaigns={CAMPAIGNS}
        onChange={(patch) => setState((now) => ({ ...now, ...patch }))}
        onSubmit={() => {}}
        onClose={() => {}}
      />
    </AdsScopeContext.Provider>
  );
}

describe('harvest dialog', () => {
  it('clears the confirmation tick whenever a field changes', async () => {
    const user = userEvent.setup();
    renderWithProviders(<Harness />, { language: 'en-US' });
    const tick = await screen.findByRole('checkbox', { name: /I have checked/ });
    const confirm = screen.getByRole('button', { name: /Confirm submission/ });
    expect(confirm).toBeDisabled();
    await user.click(tick);
    expect(tick).toBeChecked();
    expect(confirm).toBeEnabled();

    await user.click(screen.getByRole('combobox', { name: 'Match type' }));
    await user.click(await screen.findByRole('option', { name: 'Phrase' }));
    expect(tick).not.toBeChecked();

    await user.click(tick);
    await user.click(screen.getByRole('combobox', { name: 'Target level' }));
    await user.click(await screen.findByRole('option', { name: 'Ad group' }));
    expect(screen.getByRole('checkbox', { name: /I have checked/ })).not.toBeChecked();
  });
});
