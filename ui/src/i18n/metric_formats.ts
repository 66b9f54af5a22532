// The figures of the campaign pages: counts, ratios, money in the account's currency and the
// coloured ACoS and ROAS chips. Digit grouping is always en-US, as the service's operators read it.

/** Shown for a figure that is missing or cannot be computed. */
export const UNAVAILABLE = '—';

/** The currency used when the scope names none. */
export const DEFAULT_CURRENCY = 'USD';

/** A figure as the service sends it: a number, a numeric text, or nothing. */
export type Figure = number | string | null | undefined;

/** The number a figure holds, or null when it holds none. */
export function figureValue(value: Figure): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value === 'string' && value.trim() !== '') {
    const parsed = Number(value);
    return Number.isFinite(parsed) ? parsed : null;
  }
  return null;
}

const formats = new Map<string, Intl.NumberFormat>();

function numberFormat(key: string, options: Intl.NumberFormatOptions): Intl.NumberFormat {
  let format = formats.get(key);
  if (!format) {
    format = new Intl.NumberFormat('en-US', options);
    formats.set(key, format);
  }
  return format;
}

function fixed(digits: number, grouping = true): Intl.NumberFormat {
  return numberFormat(`fixed:${digits}:${grouping}`, {
    minimumFractionDigits: digits,
    maximumFractionDigits: digits,
    useGrouping: grouping,
  });
}

function currencyCode(currency: string | null | undefined): string {
  return currency && currency.trim() !== '' ? currency.trim().toUpperCase() : DEFAULT_CURRENCY;
}

function currencyFormat(code: string): Intl.NumberFormat | null {
  try {
    return numberFormat(`currency:${code}`, { style: 'currency', currency: code });
  } catch {
    return null; // not an ISO currency code
  }
}

/** The decimals a currency is written with: 2 for dollars and euros, 0 for yen. */
const decimalsByCode = new Map<string, number>();

export function currencyDecimals(currency: string | null | undefined): number {
  // Every budget cell asks; reading the format's options allocates, so the answer is kept.
  const code = currencyCode(currency);
  let decimals = decimalsByCode.get(code);
  if (decimals === undefined) {
    decimals = currencyFormat(code)?.resolvedOptions().maximumFractionDigits ?? 2;
    decimalsByCode.set(code, decimals);
  }
  return decimals;
}

/** A count with digit grouping: 12,345. */
export function formatInteger(value: Figure): string {
  const number = figureValue(value);
  return number === null
    ? UNAVAILABLE
    : numberFormat('integer', { maximumFractionDigits: 0 }).format(number);
}

/** A ratio sent as a fraction, as a percentage with two decimals: 0.0345 → 3.45%. */
export function formatRatio(value: Figure): string {
  const number = figureValue(value);
  return number === null ? UNAVAILABLE : `${fixed(2).format(number * 100)}%`;
}

/** An amount in the scope's currency: $1,234.50, €1,234.50, ¥1,235; dollars without one. */
export function formatMoney(value: Figure, currency?: string | null): string {
  const number = figureValue(value);
  if (number === null) return UNAVAILABLE;
  const code = currencyCode(currency);
  const format = currencyFormat(code);
  return format ? format.format(number) : `${fixed(2).format(number)} ${code}`;
}

/** A daily budget as the campaign table writes it: "1234.50 USD", "1235 JPY"; "-" when absent. */
export function formatBudget(value: Figure, currency?: string | null): string {
  const number = figureValue(value);
  if (number === null) return '-';
  const code = currencyCode(currency);
  return `${fixed(currencyDecimals(code), false).format(number)} ${code}`;
}

export type ChipTone = 'success' | 'warning' | 'danger' | 'muted';

export interface MetricChip {
  text: string;
  tone: ChipTone;
}

/** ACoS as a percentage with one decimal; the tone is judged on the unrounded value. */
export function acosChip(value: Figure): MetricChip {
  const number = figureValue(value);
  if (number === null) return { text: UNAVAILABLE, tone: 'muted' };
  const tone: ChipTone = number < 0.25 ? 'success' : number <= 0.4 ? 'warning' : 'danger';
  return { text: `${fixed(1).format(number * 100)}%`, tone };
}

/** ROAS as a multiple with two decimals: success from 4, warning from 2, danger below. */
export function roasChip(value: Figure): MetricChip {
  const number = figureValue(value);
  if (number === null) return { text: UNAVAILABLE, tone: 'muted' };
  const tone: ChipTone = number >= 4 ? 'success' : number >= 2 ? 'warning' : 'danger';
  return { text: `${fixed(2).format(number)}x`, tone };
}

/**
 * An amount with digit grouping and no currency, written with the currency's decimals:
 * 1,234.50 for dollars and euros (and when no currency is given), 1,235 for yen.
 */
export function formatAmount(value: Figure, currency?: string | null): string {
  const number = figureValue(value);
  return number === null ? UNAVAILABLE : fixed(currencyDecimals(currency)).format(number);
}

const symbols = new Map<string, string>();

/**
 * The symbol the zh-CN currency format writes for a three-letter code (US$, €, ¥); the code itself
 * when the format names none.
 */
export function currencySymbol(code: string): string {
  const key = code.trim().toUpperCase();
  let symbol = symbols.get(key);
  if (symbol === undefined) {
    try {
      const parts = new Intl.NumberFormat('zh-CN', { style: 'currency', currency: key });
      symbol = parts.formatToParts(0).find((part) => part.type === 'currency')?.value ?? key;
    } catch {
      symbol = key;
    }
    symbols.set(key, symbol);
  }
  return symbol;
}
