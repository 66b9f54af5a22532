import { FALLBACK_LANGUAGE } from './namespaces';

/** Named date ranges; any "<N>d" means the N completed days before today. */
export type DatePreset =
  'today' | 'yesterday' | 'month' | 'last_month' | 'ytd' | 'custom' | `${number}d`;

export interface DateRange {
  from: string;
  to: string;
}

export const DEFAULT_MAX_RANGE_DAYS = 366;
const DAY_MS = 86_400_000;
const DATE_PATTERN = /^\d{4}-\d{2}-\d{2}$/;

function zoneOrUtc(timeZone: string | null | undefined): string {
  if (!timeZone) return 'UTC';
  try {
    new Intl.DateTimeFormat('en-US', { timeZone });
    return timeZone;
  } catch {
    return 'UTC';
  }
}

/** The calendar date (year-month-day) at `now` in an IANA zone; UTC for an unknown zone. */
export function todayInZone(timeZone: string | null | undefined, now: Date = new Date()): string {
  const parts = new Intl.DateTimeFormat('en-US', {
    timeZone: zoneOrUtc(timeZone),
    year: 'numeric',
    month: '2-digit',
    day: '2-digit',
  }).formatToParts(now);
  const part = (type: string) => parts.find((p) => p.type === type)?.value ?? '';
  return `${part('year')}-${part('month')}-${part('day')}`;
}

function utcMidnight(date: string): number {
  return Date.UTC(
    Number(date.slice(0, 4)),
    Number(date.slice(5, 7)) - 1,
    Number(date.slice(8, 10)),
  );
}

function fromUtc(ms: number): string {
  return new Date(ms).toISOString().slice(0, 10);
}

/** Whole-day arithmetic on a calendar date, done at midnight UTC. */
export function addDays(date: string, days: number): string {
  return fromUtc(utcMidnight(date) + days * DAY_MS);
}

/** The range a preset stands for; null for "custom" and unknown names. */
export function presetRange(
  preset: DatePreset | string,
  timeZone: string | null | undefined,
  now: Date = new Date(),
): DateRange | null {
  const today = todayInZone(timeZone, now);
  const year = today.slice(0, 4);
  const month = today.slice(5, 7);
  const lastDays = /^(\d+)d$/.exec(preset);
  if (lastDays) {
    const n = Number(lastDays[1]);
    return { from: addDays(today, -n), to: addDays(today, -1) };
  }
  switch (preset) {
    case 'today':
      return { from: today, to: today };
    case 'yesterday': {
      const yesterday = addDays(today, -1);
      return { from: yesterday, to: yesterday };
    }
    case 'month':
      return { from: `${year}-${month}-01`, to: today };
    case 'last_month': {
      const lastOfPrevious = addDays(`${year}-${month}-01`, -1);
      return { from: `${lastOfPrevious.slice(0, 7)}-01`, to: lastOfPrevious };
    }
    case 'ytd':
      return { from: `${year}-01-01`, to: today };
    default:
      return null;
  }
}

/** Four digits, two, two, and a real calendar date (so February 30 is not). */
export function isValidDate(text: unknown): text is string {
  if (typeof text !== 'string' || !DATE_PATTERN.test(text)) return false;
  const ms = utcMidnight(text);
  return Number.isFinite(ms) && fromUtc(ms) === text;
}

/** Both dates valid, in order, and fewer than `maxDays` days apart (366 days inclusive at most). */
export function isValidRange(
  from: unknown,
  to: unknown,
  maxDays = DEFAULT_MAX_RANGE_DAYS,
): boolean {
  if (!isValidDate(from) || !isValidDate(to) || from > to) return false;
  return (utcMidnight(to) - utcMidnight(from)) / DAY_MS < maxDays;
}

let interfaceLanguageSource: () => string | undefined = () => undefined;

/** Lets the translation layer say which language formatting defaults to. */
export function setInterfaceLanguageSource(source: () => string | undefined): void {
  interfaceLanguageSource = source;
}

/** An instant from seconds, milliseconds (10^11 and above) or text; null when unusable. */
export function toInstant(value: unknown): Date | null {
  if (value === null || value === undefined || value === '') return null;
  let ms: number;
  if (typeof value === 'number') ms = value < 100_000_000_000 ? value * 1000 : value;
  else if (typeof value === 'string') ms = Date.parse(value);
  else if (value instanceof Date) ms = value.getTime();
  else return null;
  return Number.isFinite(ms) ? new Date(ms) : null;
}

/**
 * Date and time of an instant for display: numbers below 10^11 are seconds, others milliseconds;
 * text is parsed. Anything unusable shows "—".
 */
export function formatDateTime(
  value: unknown,
  options: { timeZone?: string | null; language?: string } = {},
): string {
  const instant = toInstant(value);
  if (!instant) return '—';
  const language = options.language ?? interfaceLanguageSource() ?? FALLBACK_LANGUAGE;
  const format = (lng: string) =>
    instant.toLocaleString(lng, { timeZone: zoneOrUtc(options.timeZone), hour12: false });
  try {
    return format(language);
  } catch {
    return format(FALLBACK_LANGUAGE);
  }
}
