// The timetable rules the page applies before anything reaches the service.
import { SLOT_ACTIONS, type DaypartPlan, type DaypartSlot, type SlotAction } from '../../api';
import { parseNumberField } from '../../i18n';

/** Week grid rows: Monday first, Sunday (day 0) last. */
export const WEEK_ROWS = [1, 2, 3, 4, 5, 6, 0] as const;
/** The day selector: Sunday first. */
export const DAY_CHOICES = [0, 1, 2, 3, 4, 5, 6] as const;
export const WEEKDAY_KEYS = ['sun', 'mon', 'tue', 'wed', 'thu', 'fri', 'sat'] as const;
export const HOURS = Array.from({ length: 24 }, (_, hour) => hour);

export const ACTION_KEYS: Record<SlotAction, string> = {
  budget: 'set_daily_budget',
  pause: 'pause_campaign',
  resume: 'resume_delivery',
};

const UNCONFIRMED = ['pending', 'unknown'];

/** The first slot covering hour `hour` of weekday `day`, as the service would match it. */
export function slotAt(slots: readonly DaypartSlot[], day: number, hour: number) {
  return slots.find((slot) => slot.day === day && slot.start <= hour && hour < slot.end) ?? null;
}

/** Every slot within its weekday and no hour of any weekday covered twice. */
export function validSlots(slots: readonly DaypartSlot[]): boolean {
  const covered = new Set<number>();
  for (const { day, start, end } of slots) {
    if (![day, start, end].every(Number.isInteger)) return false;
    if (day < 0 || day > 6 || start < 0 || end > 24 || end <= start) return false;
    for (let hour = start; hour < end; hour += 1) {
      const cell = day * 24 + hour;
      if (covered.has(cell)) return false;
      covered.add(cell);
    }
  }
  return true;
}

export const isLegacyPlan = (plan: DaypartPlan) => (plan.schedule?.version ?? null) !== 1;

const isAction = (value: unknown): value is SlotAction =>
  SLOT_ACTIONS.includes(value as SlotAction);

/** The plan's slots in the current format; a legacy plan has none the page can show. */
export function planSlots(plan: DaypartPlan | null): DaypartSlot[] {
  if (!plan || isLegacyPlan(plan)) return [];
  const slots = plan.schedule?.slots;
  if (!Array.isArray(slots)) return [];
  return slots.filter(
    (slot): slot is DaypartSlot =>
      !!slot &&
      typeof slot === 'object' &&
      typeof (slot as DaypartSlot).day === 'number' &&
      typeof (slot as DaypartSlot).start === 'number' &&
      typeof (slot as DaypartSlot).end === 'number' &&
      isAction((slot as DaypartSlot).action),
  );
}

/** The last execution's outcome is not confirmed: the plan must be reconciled before editing. */
export const isUnconfirmed = (plan: DaypartPlan | null) =>
  UNCONFIRMED.includes(plan?.schedule?.lastExecution?.status ?? '');

/** Disabling is always possible, so an active plan can always be stopped; enabling needs slots. */
export const canChangeState = (plan: DaypartPlan) =>
  plan.isActive === true || planSlots(plan).length > 0;

/** The slot form as typed. */
export interface SlotForm {
  day: number;
  start: string;
  end: string;
  action: SlotAction;
  amount: string;
}

export const DEFAULT_SLOT_FORM: SlotForm = {
  day: 1,
  start: '9',
  end: '18',
  action: 'budget',
  amount: '',
};

/** The form of a slot loaded back for editing. */
export const slotForm = (slot: DaypartSlot): SlotForm => ({
  day: slot.day,
  start: String(slot.start),
  end: String(slot.end),
  action: slot.action,
  amount: slot.amount === null || slot.amount === undefined ? '' : String(slot.amount),
});

/** A one-hour budget slot at a week grid cell. */
export const cellForm = (day: number, hour: number): SlotForm => ({
  day,
  start: String(hour),
  end: String(hour + 1),
  action: 'budget',
  amount: '',
});

export type AddResult =
  { ok: true; slots: DaypartSlot[] } | { ok: false; problem: 'budget' | 'invalid' };

const hourOf = (text: string) => {
  const parsed = parseNumberField(text, { decimals: 0, allowNegative: true });
  return parsed.ok ? parsed.value : Number.NaN;
};

/** The list with the form's slot appended, or why it was refused. */
export function addSlot(slots: readonly DaypartSlot[], form: SlotForm): AddResult {
  let amount: number | null = null;
  if (form.action === 'budget') {
    const parsed = parseNumberField(form.amount, { above: 0 });
    if (!parsed.ok) return { ok: false, problem: 'budget' };
    amount = parsed.value;
  }
  const slot: DaypartSlot = {
    day: form.day,
    start: hourOf(form.start),
    end: hourOf(form.end),
    action: form.action,
    ...(amount === null ? {} : { amount }),
  };
  const next = [...slots, slot];
  return validSlots(next) ? { ok: true, slots: next } : { ok: false, problem: 'invalid' };
}
