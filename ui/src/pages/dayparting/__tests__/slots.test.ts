import type { DaypartPlan, DaypartSlot } from '../../../api';
import {
  addSlot,
  canChangeState,
  DAY_CHOICES,
  DEFAULT_SLOT_FORM,
  planSlots,
  slotAt,
  WEEK_ROWS,
  type SlotForm,
} from '../slots';

const slot = (day: number, start: number, end: number, action: DaypartSlot['action'] = 'pause') =>
  ({ day, start, end, action }) satisfies DaypartSlot;

const form = (patch: Partial<SlotForm>): SlotForm => ({ ...DEFAULT_SLOT_FORM, ...patch });

describe('dayparting slots', () => {
  it('orders the grid Monday first and the day choice Sunday first (Sunday is 0)', () => {
    expect(WEEK_ROWS).toEqual([1, 2, 3, 4, 5, 6, 0]);
    expect(DAY_CHOICES).toEqual([0, 1, 2, 3, 4, 5, 6]);
  });

  // The service matches the first listed slot; a cell must show the same one.
  const listed = [slot(1, 9, 12, 'budget'), slot(1, 10, 14, 'pause'), slot(0, 23, 24, 'resume')];
  it.each([
    ['before the first slot', 1, 8, null],
    ['the first hour of a slot', 1, 9, 0],
    ['inside two slots: the first listed wins', 1, 10, 0],
    ['after the first slot ended', 1, 12, 1],
    ['the end hour is not covered', 1, 14, null],
    ['the last hour of Sunday', 0, 23, 2],
    ['another weekday at the same hour', 2, 10, null],
  ])('cell at %s', (_, day, hour, index) => {
    expect(slotAt(listed, day, hour)).toBe(index === null ? null : listed[index]);
  });

  it.each([
    [
      'overlapping hours 11',
      [slot(1, 9, 12)],
      form({ start: '11', end: '14', action: 'pause' }),
      'invalid',
    ],
    [
      'touching at the exclusive end',
      [slot(1, 9, 12)],
      form({ start: '12', end: '14', action: 'pause' }),
      null,
    ],
    [
      'the same hours on another day',
      [slot(1, 9, 12)],
      form({ day: 2, start: '9', end: '12', action: 'pause' }),
      null,
    ],
    ['ending at 24', [], form({ start: '23', end: '24', action: 'resume' }), null],
    ['an empty slot 23–23', [], form({ start: '23', end: '23', action: 'pause' }), 'invalid'],
    ['ending before it starts', [], form({ start: '10', end: '9', action: 'pause' }), 'invalid'],
    ['ending after midnight', [], form({ start: '22', end: '25', action: 'pause' }), 'invalid'],
    ['a blank start hour', [], form({ start: '', action: 'pause' }), 'invalid'],
    ['a fractional hour', [], form({ start: '9.5', action: 'pause' }), 'invalid'],
    ['a budget of 0', [], form({ amount: '0' }), 'budget'],
    ['a blank budget', [], form({ amount: '' }), 'budget'],
    ['a budget that is not a number', [], form({ amount: '12abc' }), 'budget'],
    ['a budget above 0', [], form({ amount: '25.5' }), null],
    ['a pause without an amount', [], form({ action: 'pause', amount: '' }), null],
  ] as const)('adding %s', (_, existing, entered, problem) => {
    const result = addSlot(existing, entered);
    if (problem === null) {
      expect(result.ok).toBe(true);
      if (result.ok) expect(result.slots).toHaveLength(existing.length + 1);
    } else {
      expect(result).toEqual({ ok: false, problem });
    }
  });

  it('keeps the typed budget and sends no amount for pause and resume', () => {
    expect(addSlot([], form({ amount: '40' }))).toEqual({
      ok: true,
      slots: [{ day: 1, start: 9, end: 18, action: 'budget', amount: 40 }],
    });
    expect(addSlot([], form({ action: 'resume', amount: '40' }))).toEqual({
      ok: true,
      slots: [{ day: 1, start: 9, end: 18, action: 'resume' }],
    });
  });

  const plan = (isActive: boolean, slots: DaypartSlot[], version = 1): DaypartPlan => ({
    id: 'p',
    isActive,
    schedule: { version, timezone: 'Asia/Tokyo', slots },
  });
  // Disabling must stay possible, or an active plan that lost its slots could never stop.
  it.each([
    ['an active plan without slots', plan(true, []), true],
    ['an active plan with slots', plan(true, [slot(1, 1, 6)]), true],
    ['a disabled plan with slots', plan(false, [slot(1, 1, 6)]), true],
    ['a disabled plan without slots', plan(false, []), false],
    ['a disabled legacy plan', plan(false, [slot(1, 1, 6)], 0), false],
  ])('state change of %s allowed: %s', (_, entry, allowed) => {
    expect(canChangeState(entry)).toBe(allowed);
  });

  it('reads no slots from a legacy plan or from malformed entries', () => {
    expect(planSlots(plan(false, [slot(1, 1, 6)], 2))).toEqual([]);
    const mixed = { id: 'p', schedule: { version: 1, slots: [slot(1, 1, 6), null, { day: 1 }] } };
    expect(planSlots(mixed)).toEqual([slot(1, 1, 6)]);
  });
});
