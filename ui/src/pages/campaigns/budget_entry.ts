import type { TFunction } from 'i18next';
import {
  currencyDecimals,
  NUMBER_FIELDS,
  numberFieldMessage,
  parseNumberField,
  type NumberFieldRules,
} from '../../i18n';

/** A daily budget: above 0, in the smallest unit the account's currency is written with. */
export function budgetRules(currency: string | null | undefined): NumberFieldRules {
  return { ...NUMBER_FIELDS.money, decimals: currencyDecimals(currency) };
}

export type NumberEntry = { ok: true; value: number } | { ok: false; message: string };

/** Reads a typed number by `rules`; a refused entry carries the sentence that says why. */
export function readNumberEntry(text: string, rules: NumberFieldRules, t: TFunction): NumberEntry {
  const parsed = parseNumberField(text, rules);
  if (parsed.ok) return parsed;
  const { key, values } = numberFieldMessage(parsed.error, rules);
  return { ok: false, message: t(`common:${key}`, values) };
}

export const readBudgetEntry = (text: string, currency: string | null | undefined, t: TFunction) =>
  readNumberEntry(text, budgetRules(currency), t);

/** A keyword or target bid typed in place or in a form. */
export const readBidEntry = (text: string, t: TFunction) =>
  readNumberEntry(text, NUMBER_FIELDS.bid, t);

/**
 * A bid from a create form: absent when left empty, otherwise read as typed. The form hands
 * numbers over already parsed, so they are read back from their text.
 */
export function formBid(value: unknown, t: TFunction): number | undefined {
  if (value === undefined || value === null || value === '') return undefined;
  const entry = readBidEntry(String(value), t);
  if (!entry.ok) throw new Error(entry.message);
  return entry.value;
}
