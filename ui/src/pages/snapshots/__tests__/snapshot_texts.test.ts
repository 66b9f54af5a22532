import { historyResultText, restoreItemKey, valueText } from '../snapshot_texts';

describe('restore result texts', () => {
  it.each([
    ['confirmed', true, 'confirmed_by_platform'],
    ['confirmed', false, 'local_draft_updated_only'],
    // Anything else but a confirmed status asks for reconciliation, whatever the flag says.
    ['unknown', false, 'outcome_needs_reconciliation_check_restore_history'],
    ['unknown', true, 'outcome_needs_reconciliation_check_restore_history'],
    ['pending', false, 'outcome_needs_reconciliation_check_restore_history'],
    // A field the service refused was not written: nothing to reconcile.
    ['failed', false, 'restore_field_refused'],
    ['', false, 'outcome_needs_reconciliation_check_restore_history'],
  ])('a field %s with platform confirmation %s reads %s', (status, platformConfirmed, key) => {
    expect(restoreItemKey({ field: 'budgetAmount', status, platformConfirmed })).toBe(key);
  });

  it.each([
    ['pending', 'awaiting_confirmation'],
    ['unknown', 'unknown_outcome'],
    ['confirmed', 'acknowledged'],
    ['reconciled_match', 'reconciled_current_values_match'],
    ['reconciled_different', 'reconciled_current_values_differ'],
    ['rolled_back', 'historical_record'],
    [null, 'historical_record'],
  ])('a history entry %s reads %s', (status, key) => {
    expect(historyResultText(status, (k) => k)).toBe(key);
  });

  it.each([
    [null, '—'],
    [12.5, '12.5'],
    ['paused', 'paused'],
    [
      [{ placement: 'PLACEMENT_TOP', percentage: 20 }],
      '[{"placement":"PLACEMENT_TOP","percentage":20}]',
    ],
  ])('the value %j shows as %s', (value, text) => {
    expect(valueText(value)).toBe(text);
  });
});
