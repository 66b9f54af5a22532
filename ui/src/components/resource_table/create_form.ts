import type { FormField, FormValue, FormValues } from './types';

export function initialFormValues(fields: readonly FormField[]): FormValues {
  const values: FormValues = {};
  for (const field of fields) {
    values[field.key] = field.default ?? (field.kind === 'checkbox' ? false : '');
  }
  return values;
}

// An unticked box and the number 0 are answers, not omissions.
function isMissing(value: FormValue | undefined): boolean {
  return !value && value !== false && value !== 0;
}

/** The first required field left empty, which stops the submission. */
export function missingRequiredField(
  fields: readonly FormField[],
  values: FormValues,
): FormField | undefined {
  return fields.find((field) => field.required === true && isMissing(values[field.key]));
}

/**
 * What the create call receives: every field with a value other than the empty text; number
 * fields parsed as decimals (unparseable text becomes NaN for the service to refuse).
 */
export function buildPayload(
  fields: readonly FormField[],
  values: FormValues,
): Record<string, FormValue> {
  const payload: Record<string, FormValue> = {};
  for (const field of fields) {
    const value = values[field.key];
    if (value === undefined || value === '') continue;
    payload[field.key] = field.kind === 'number' ? Number.parseFloat(String(value)) : value;
  }
  return payload;
}
