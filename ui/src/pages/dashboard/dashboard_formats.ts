// How the dashboard writes money, ratios and times. Money of an unknown currency is never given a
// symbol: it is the bare number marked " · —", so it is not read as another currency's amount.
import { figureValue, formatDateTime, UNAVAILABLE, type Figure } from '../../i18n';

const NO_CURRENCY = ' · —';

function fixed2(language: string, value: number): string {
  return new Intl.NumberFormat(language, {
    minimumFractionDigits: 2,
    maximumFractionDigits: 2,
  }).format(value);
}

function currencyText(
  language: string,
  value: number,
  currency: string,
  options: Intl.NumberFormatOptions = {},
): string | null {
  try {
    return new Intl.NumberFormat(language, { style: 'currency', currency, ...options }).format(
      value,
    );
  } catch {
    return null;
  }
}

/** Performance money: the group's currency with exactly two decimals. */
export function groupMoney(value: Figure, currency: string | null, language: string): string {
  const number = figureValue(value);
  if (number === null) return UNAVAILABLE;
  const text = currency
    ? currencyText(language, number, currency, {
        minimumFractionDigits: 2,
        maximumFractionDigits: 2,
      })
    : null;
  return text ?? `${fixed2(language, number)}${NO_CURRENCY}`;
}

/** Account summary money: the currency's own format. */
export function accountMoney(value: Figure, currency: string | null, language: string): string {
  const number = figureValue(value);
  if (number === null) return UNAVAILABLE;
  const text = currency ? currencyText(language, number, currency) : null;
  return text ?? `${fixed2(language, number)}${NO_CURRENCY}`;
}

/** Budget money: the shop currency's format, or the plain number marked as of no currency. */
export function budgetMoney(value: Figure, currency: string | null, language: string): string {
  const number = figureValue(value);
  if (number === null) return UNAVAILABLE;
  const text = currency ? currencyText(language, number, currency) : null;
  return text ?? `${number}${NO_CURRENCY}`;
}

/** Today's money: two decimals and the currency code; null when not yet known. */
export function todayMoney(value: Figure, currency: string | null, language: string) {
  const number = figureValue(value);
  if (number === null) return null;
  return currency ? `${fixed2(language, number)} ${currency}` : fixed2(language, number);
}

export function todayCount(value: Figure, language: string) {
  const number = figureValue(value);
  return number === null ? null : new Intl.NumberFormat(language).format(number);
}

/** ACOS, CTR, CVR: ×100 with two decimals and "%". */
export function percent(value: Figure): string {
  const number = figureValue(value);
  return number === null ? UNAVAILABLE : `${(number * 100).toFixed(2)}%`;
}

export function roasText(value: Figure): string {
  const number = figureValue(value);
  return number === null ? UNAVAILABLE : number.toFixed(2);
}

export function countText(value: Figure, language: string): string {
  const number = figureValue(value);
  return number === null ? UNAVAILABLE : new Intl.NumberFormat(language).format(number);
}

export function usageText(value: Figure): string {
  const number = figureValue(value);
  return number === null ? UNAVAILABLE : `${number.toFixed(1)}%`;
}

/** Month, day, hour and minute in the shop's zone (UTC when unknown): "11-30 14:05". */
export function budgetTime(value: string | null | undefined, timeZone: string | null): string {
  if (!value) return UNAVAILABLE;
  const instant = new Date(value);
  if (Number.isNaN(instant.getTime())) return UNAVAILABLE;
  const zoned = (zone: string) => {
    const parts = new Intl.DateTimeFormat('en-US', {
      timeZone: zone,
      month: '2-digit',
      day: '2-digit',
      hour: '2-digit',
      minute: '2-digit',
      hourCycle: 'h23',
    }).formatToParts(instant);
    const part = (type: string) => parts.find((p) => p.type === type)?.value ?? '';
    return `${part('month')}-${part('day')} ${part('hour')}:${part('minute')}`;
  };
  try {
    return zoned(timeZone || 'UTC');
  } catch {
    return UNAVAILABLE;
  }
}

/** The latest import in the account's zone (UTC when unknown). */
export function importTime(
  value: string | number | null | undefined,
  timeZone: string | null,
  language: string,
): string {
  return formatDateTime(value, { timeZone: timeZone || 'UTC', language });
}

/** The ad types of today's received reports: "SP / SB". */
export function receivedKindsText(kinds: readonly string[] | null | undefined): string {
  if (!kinds || kinds.length === 0) return UNAVAILABLE;
  return kinds.map((kind) => kind.slice(0, 2).toUpperCase()).join(' / ');
}
