import { numberFieldMessage, parseNumberField, type NumberFieldRules } from '../../i18n';
import {
  DEFAULT_THRESHOLDS,
  WARNING_FIELDS,
  numberOf,
  type WarningField,
  type WarningThresholds,
} from './warnings_client';

export type ThresholdTexts = Record<WarningField, string>;

const RELATIVE: NumberFieldRules = { min: 0, max: 1 };
const ABSOLUTE: NumberFieldRules = { min: 0 };
export const thresholdRules = (field: WarningField) =>
  field.startsWith('absolute') ? ABSOLUTE : RELATIVE;

/** The form's texts from a loaded threshold object; a field it lacks takes its default. */
export function thresholdTexts(loaded: unknown): ThresholdTexts {
  const texts = {} as ThresholdTexts;
  for (const field of WARNING_FIELDS)
    texts[field] = String(numberOf(loaded, field) ?? DEFAULT_THRESHOLDS[field]);
  return texts;
}

export type ThresholdProblem =
  { kind: 'empty' } | { kind: 'number'; message: ReturnType<typeof numberFieldMessage> };

/**
 * The typed thresholds as numbers, or each field's problem. An empty field is refused rather
 * than saved as 0, which would raise a warning for every row.
 */
export function readThresholds(
  texts: ThresholdTexts,
):
  | { ok: true; values: WarningThresholds }
  | { ok: false; problems: Partial<Record<WarningField, ThresholdProblem>> } {
  const values = { ...DEFAULT_THRESHOLDS };
  const problems: Partial<Record<WarningField, ThresholdProblem>> = {};
  for (const field of WARNING_FIELDS) {
    const rules = thresholdRules(field);
    const parsed = parseNumberField(texts[field], rules);
    if (parsed.ok) values[field] = parsed.value;
    else if (parsed.error === 'blank') problems[field] = { kind: 'empty' };
    else problems[field] = { kind: 'number', message: numberFieldMessage(parsed.error, rules) };
  }
  return Object.keys(problems).length === 0 ? { ok: true, values } : { ok: false, problems };
}
