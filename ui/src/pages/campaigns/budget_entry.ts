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

export type BudgetEntry = { ok: true; value: number } | { ok: false; message: string };

/** Reads a typed budget; a refused entry carries the sentence that says why. */
export function readBudgetEntry(
  text: string,
  currency: string | null | undefined,
  t: TFunction,
): BudgetEntry {
  const rules = budgetRules(currency);
  const parsed = parseNumberField(text, rules);
  if (parsed.ok) return parsed;
  const { key, values } = numberFieldMessage(parsed.error, rules);
  return { ok: false, message: t(`common:${key}`, values) };
}
