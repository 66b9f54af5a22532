import { isConfirmed, outcomeKind, readBulkResult, readItemOutcome } from '../item_outcome';

describe('item outcomes', () => {
  it.each([
    [{ id: 'c1', status: 'succeeded', platformConfirmed: true }, 'confirmed', true],
    [{ id: 'c1', status: 'succeeded', platformConfirmed: false }, 'localOnly', false],
    [{ id: 'c1', status: 'succeeded' }, 'localOnly', false],
    [{ id: 'c1', status: 'failed', error: 'stale version' }, 'failed', false],
    [{ id: 'c1', status: 'skipped' }, 'skipped', false],
    [{ id: 'c1', status: 'unknown' }, 'unknown', false],
    // Anything the service did not say clearly may or may not have been applied.
    [{ id: 'c1', status: 'done', platformConfirmed: true }, 'unknown', false],
    [{ id: 'c1' }, 'unknown', false],
    ['garbage', 'unknown', false],
  ])('%j reads as %s', (raw, kind, confirmed) => {
    const outcome = readItemOutcome(raw);
    expect(outcomeKind(outcome)).toBe(kind);
    expect(isConfirmed(outcome)).toBe(confirmed);
  });

  it('keeps an error text and numeric ids as text', () => {
    expect(readItemOutcome({ id: 7, status: 'failed', error: 'conflict' })).toEqual({
      id: '7',
      status: 'failed',
      platformConfirmed: false,
      error: 'conflict',
    });
  });

  it.each([
    [
      { updated: 2, failed: 1, skipped: 0, items: [] },
      { updated: 2, failed: 1, skipped: 0, items: [] },
    ],
    // A result without items keeps that fact: the caller shows the batch as unconfirmed.
    [{ updated: 1 }, { updated: 1, failed: 0, skipped: 0 }],
    [null, { updated: 0, failed: 0, skipped: 0 }],
  ])('reads the bulk result %j', (raw, expected) => {
    expect(readBulkResult(raw)).toEqual(expected);
  });
});
