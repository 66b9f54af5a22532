// Every money, bid, percent and threshold entry is read by this one parser: what the user typed
// is either exactly a number the field allows, or a reason it is not.

export interface NumberFieldRules {
  /** Decimals allowed after the point; unlimited when absent. */
  decimals?: number;
  /** Smallest allowed value (inclusive). */
  min?: number;
  /** The value must be greater than this. */
  above?: number;
  /** Largest allowed value (inclusive). */
  max?: number;
  allowNegative?: boolean;
}

export type NumberFieldError = 'blank' | 'invalid' | 'decimals' | 'min' | 'above' | 'max';

export type NumberFieldResult =
  { ok: true; value: number } | { ok: false; error: NumberFieldError };

/** Fields the pages share. */
export const NUMBER_FIELDS = {
  /** A daily budget or other amount of money, in cents. */
  money: { decimals: 2, above: 0 },
  /** A keyword or target bid: at least 0.02, in cents. */
  bid: { decimals: 2, min: 0.02 },
  /** A percentage from 0 to 100. */
  percent: { decimals: 2, min: 0, max: 100 },
  /** A rule threshold: any non-negative number. */
  threshold: { min: 0 },
} as const satisfies Record<string, NumberFieldRules>;

const NUMBER = /^(-?)(\d+)(?:\.(\d+))?$/;

/**
 * Parses a number field. Surrounding spaces are ignored; blank is not 0; anything but digits with
 * one optional point ("12abc", "1,000", "1e3", "0x10") is refused.
 */
export function parseNumberField(text: string, rules: NumberFieldRules = {}): NumberFieldResult {
  const trimmed = text.trim();
  if (trimmed === '') return { ok: false, error: 'blank' };
  const match = NUMBER.exec(trimmed);
  if (!match || (match[1] === '-' && !rules.allowNegative)) return { ok: false, error: 'invalid' };
  const decimals = match[3]?.length ?? 0;
  if (rules.decimals !== undefined && decimals > rules.decimals)
    return { ok: false, error: 'decimals' };
  const value = Number(trimmed);
  if (!Number.isFinite(value)) return { ok: false, error: 'invalid' };
  if (rules.min !== undefined && value < rules.min) return { ok: false, error: 'min' };
  if (rules.above !== undefined && value <= rules.above) return { ok: false, error: 'above' };
  if (rules.max !== undefined && value > rules.max) return { ok: false, error: 'max' };
  return { ok: true, value };
}

/** The "common" locale key and its values that explain a refused entry. */
export function numberFieldMessage(
  error: NumberFieldError,
  rules: NumberFieldRules,
): { key: `numberField.${NumberFieldError}`; values: Record<string, number | undefined> } {
  return {
    key: `numberField.${error}`,
    values: { count: rules.decimals, min: rules.min ?? rules.above, max: rules.max },
  };
}
