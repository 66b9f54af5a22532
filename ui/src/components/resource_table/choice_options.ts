import type { ChoiceOption } from './types';

/**
 * Options a choice can show: the empty value is reserved for "nothing chosen", and a repeated
 * value keeps its first option (the choice library refuses repeats outright).
 */
export function choiceOptions(options: readonly ChoiceOption[] | undefined): ChoiceOption[] {
  const seen = new Set<string>();
  const result: ChoiceOption[] = [];
  for (const option of options ?? []) {
    const value = String(option.value);
    if (value === '' || seen.has(value)) continue;
    seen.add(value);
    result.push({ value, label: String(option.label) });
  }
  return result;
}
