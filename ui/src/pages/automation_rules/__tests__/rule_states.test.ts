import { nextEvaluationAt } from '../rule_states';

const at = (iso: string) => Date.parse(iso);

describe('next evaluation', () => {
  it.each([
    ['a moment before the hour', '2026-03-01T10:59:40Z', '2026-03-01T11:00:00Z'],
    ['exactly on the hour', '2026-03-01T11:00:00Z', '2026-03-01T12:00:00Z'],
    ['just after the hour', '2026-03-01T11:00:01Z', '2026-03-01T12:00:00Z'],
    ['before midnight', '2026-03-01T23:30:00Z', '2026-03-02T00:00:00Z'],
  ])('%s', (_, clock, expected) => {
    expect(nextEvaluationAt(at(clock))).toBe(at(expected));
  });
});
